// The fuzz targets without libFuzzer: runs a target once over each file of the
// folders (or files) it is given, so that the ordinary build compiles every
// target and replays its seeds. Arguments starting with '-' are libFuzzer's
// and are ignored. A finding aborts the program, as under the fuzzer.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n);

namespace {

bool Ejecuta(const std::filesystem::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "No se puede leer %s\n", ruta.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int corridas = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with('-')) continue;
        std::error_code e;
        if (std::filesystem::is_directory(arg, e)) {
            std::vector<std::filesystem::path> archivos;
            for (const auto& entrada : std::filesystem::directory_iterator(arg))
                if (entrada.is_regular_file()) archivos.push_back(entrada.path());
            std::sort(archivos.begin(), archivos.end());
            for (const auto& a : archivos) {
                if (!Ejecuta(a)) return 1;
                ++corridas;
            }
        } else {
            if (!Ejecuta(arg)) return 1;
            ++corridas;
        }
    }
    std::printf("%d entradas repetidas\n", corridas);
    // Nothing replayed is a broken fixture, not a pass.
    return corridas > 0 ? 0 : 1;
}
