// Compiled by the layout tests (tests/CMakeLists.txt) with one library's include
// folders and SONDA naming the header to reach.
#include SONDA
