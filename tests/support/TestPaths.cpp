// Where the tests find their data. The only source that is given the
// checkout's path, so the other test sources compile alike in every checkout.
#include "support/TestSupport.h"

namespace testing_support {

QString TestDataPath(const char* tail)
{
    return QStringLiteral(VARNO_TEST_DATA_DIR) + QString::fromUtf8(tail);
}

} // namespace testing_support
