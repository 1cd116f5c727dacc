// The reader the order-tracking results share for their orders and
// per-order functions: every damaged function part is refused, whichever
// result holds it.
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"

#include "ResultTestSupport.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <functional>

using namespace result_test;
using testing_support::Load;

namespace {

struct Result {
    const char* name;
    std::function<void(Bytes&)> head; // the record up to the order count
    std::function<void(Bytes&)> end;  // the subsystem name and gear factor
    std::function<void(CArchive&)> read;
};

std::vector<Result> Results()
{
    return {
        {"CZuOTFunc",
         [](Bytes& b) { TableData(b.newClass(2, "CZuOTFunc"), "SPL", 54, 4); },
         [](Bytes& b) { b.str("Cabin-").f32(0.5f); },
         [](CArchive& ar) { ar.ReadOwned<CZuOTFunc>(); }},
        {"CZuOTDpFunc",
         [](Bytes& b) { TableData(b.newClass(0, "CZuOTDpFunc").u8(1), "DP", 55, 4); },
         [](Bytes& b) { b.str("Cabin-").f32(0.5f); },
         [](CArchive& ar) { ar.ReadOwned<CZuOTDpFunc>(); }},
        {"CZuOTMultiVecFunc",
         [](Bytes& b) { Element(b.newClass(0, "CZuOTMultiVecFunc").u8(1), "SPL by input", 96).u16(1).u16(0); },
         [](Bytes& b) { b.f32(0.5f).str("Cabin-"); },
         [](CArchive& ar) { ar.ReadOwned<CZuOTMultiVecFunc>(); }},
    };
}

struct Damage {
    const char* what;
    std::function<void(Bytes&)> tail; // from the order count on
};

TEST(ZuOrderFuncsArchive, DamagedFunctionPartsAreRefused)
{
    const std::vector<Damage> damages{
        {"negative order count", [](Bytes& b) { b.i32(-1).i32(0); }},
        {"negative function count", [](Bytes& b) { b.i32(1).f64(2.0).i32(-1); }},
        {"function count beyond the data", [](Bytes& b) { b.i32(1).f64(2.0).i32(50000000); }},
        {"entry of another class",
         [](Bytes& b) {
             b.i32(1).f64(2.0).i32(1).newClass(1, "CZuFunc");
             FuncBody(b, "3000", -1, {100.0}, {0.25});
         }},
    };
    for (const Result& r : Results()) {
        SCOPED_TRACE(r.name);
        // Undamaged, without orders, the record reads to its end.
        Bytes good;
        r.head(good);
        good.i32(0).i32(0);
        r.end(good);
        EXPECT_NO_THROW(Load(good, r.read));
        for (const Damage& d : damages) {
            SCOPED_TRACE(d.what);
            Bytes b;
            r.head(b);
            d.tail(b);
            r.end(b);
            EXPECT_THROW(Load(b, r.read, false), CArchiveException);
        }
    }
}

} // namespace
