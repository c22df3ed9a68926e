/*
 * Adapts a database-layer recordset to the lookup cursor interface. The constructor notes whether
 * the recordset is open and copies each field's name, type and defined size once. Fin, Siguiente
 * and Valor then forward to the recordset. The destructor hands it to the given closer, or closes
 * it.
 */
#include "lookup/cursor_recordset.h"

#include "platform/database.h"

namespace lookup {

CursorRecordset::CursorRecordset(std::unique_ptr<db::Recordset> rs, std::function<void(db::Recordset&)> cierre)
    : rs_(std::move(rs)), cierre_(std::move(cierre)) {
    abierto_ = rs_ && rs_->State() == db::adStateOpen;
    if (!abierto_) return;
    db::Fields f = rs_->Fields();
    for (int i = 0; i < f.Count(); ++i) {
        const db::Field c = f.Item(i);
        campos_.push_back({c.Name(), c.Type(), int(c.DefinedSize())});
    }
}

CursorRecordset::~CursorRecordset() {
    if (!rs_) return;
    rt::Ignorar([&] {
        if (cierre_) cierre_(*rs_);
        else if (rs_->State() == db::adStateOpen) rs_->Close();
    });
}

bool CursorRecordset::Fin() const { return !abierto_ || rs_->Eof(); }
void CursorRecordset::Siguiente() { rs_->MoveNext(); }
QVariant CursorRecordset::Valor(int i) const { return (*rs_)(i).Value(); }
int CursorRecordset::FilasEstimadas() const {
    long n = -1;
    if (abierto_) rt::Ignorar([&] { n = rs_->RecordCount(); });
    // A count of zero, a negative count, or one of 50000000 or more is reported as -1, meaning
    // unknown.
    return n > 0 && n < 50000000 ? int(n) : -1;
}

}  // namespace lookup
