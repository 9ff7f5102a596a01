// The DVD-RW model table must give every model code exactly one row: a gap
// would hand a code the last row's texts and time-outs, an overlap would hide
// a row.
#include <gtest/gtest.h>

#include <climits>

#include "core/dvdrw/model_table.h"

namespace kelvaro {
namespace {

TEST(DvdrwModelTable, RowsCoverEveryCodeOnceInOrder) {
  const DvdrwModel* rows = kDvdrwModels;
  ASSERT_GT(kDvdrwModelCount, 0u);
  EXPECT_EQ(rows[0].first, INT_MIN);
  EXPECT_EQ(rows[kDvdrwModelCount - 1].last, INT_MAX);
  for (std::size_t i = 0; i < kDvdrwModelCount; ++i) {
    EXPECT_LE(rows[i].first, rows[i].last) << "row " << i;
    if (i > 0) {
      EXPECT_EQ(rows[i].first, rows[i - 1].last + 1) << "row " << i;
    }
  }
}

TEST(DvdrwModelTable, EachCodeFindsTheRowThatHoldsIt) {
  for (std::size_t i = 0; i < kDvdrwModelCount; ++i) {
    EXPECT_EQ(&DvdrwModelOf(kDvdrwModels[i].first), &kDvdrwModels[i]);
    EXPECT_EQ(&DvdrwModelOf(kDvdrwModels[i].last), &kDvdrwModels[i]);
  }
}

}  // namespace
}  // namespace kelvaro
