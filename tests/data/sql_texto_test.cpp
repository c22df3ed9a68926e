// Hiding quoted literals from the SQL text rules: the markers never collide
// with what a statement holds.
#include "data/oracle.h"
#include "data/sql_texto.h"

#include <gtest/gtest.h>

using data::ORACLE_Dicc;

namespace {

// The characters the markers are made of, written into the statement itself.
QString CaracteresDeMarca(int digitos) {
    QString s{QChar(0xFDD0)};
    for (int i = 0; i < digitos; ++i) s += QChar(0xFDE9);
    return s;
}

}  // namespace

TEST(SqlTexto, CaracteresDeMarcaEnLaSentenciaVuelvenTalCual) {
    const QString rarezas[] = {
        CaracteresDeMarca(30),                          // "index" far beyond any integer
        CaracteresDeMarca(1) + QChar(0xFDD1),           // a well-formed marker for literal 9
        QString(QChar(0xFDD0)) + QChar(0xFDE0) + QChar(0xFDD1),  // one for literal 0
        QString(QChar(0xFDD1)) + QChar(0xFDE3),
        QString(QChar(0xFDD0)),                         // lone opening at the end
    };
    for (const QString& r : rarezas) {
        const QString sql = QStringLiteral("UPDATE T SET A = 'x', B = '") + r + QStringLiteral("' WHERE C") + r +
                            QStringLiteral(" = 'y' AND D = 1");
        for (bool estricto : {false, true}) {
            const data::Enmascarado m = data::Enmascara(sql, estricto);
            EXPECT_EQ(data::Restaura(m.texto, m.literales), sql);
        }
        // The Oracle rewriting goes through the same masking and keeps the rest of the statement.
        const QString select = QStringLiteral("SELECT ISNULL(A") + r + QStringLiteral(", 0) FROM T WHERE B = '") + r +
                               QStringLiteral("' AND C = 1");
        EXPECT_EQ(ORACLE_Dicc(select), QStringLiteral("SELECT NVL(A") + r + QStringLiteral(", 0) FROM T WHERE B = '") + r +
                                           QStringLiteral("' AND C = 1"));
    }
}
