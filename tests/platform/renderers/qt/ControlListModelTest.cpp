/*
 * Tests how a list model passes a control's entries on to Qt's views. Appended entries wait until
 * Synchronize announces them as one block; other changes are announced at once when nothing waits,
 * and otherwise can lead to a reset. Each test changes the control's entries first and tells the
 * model afterwards, then compares the rows and the signals counted by the spies.
 */
#include "platform/renderers/qt/ControlListModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>

#include "platform/ui/Control.h"

namespace {

class ControlListModelTest : public ::testing::Test {
 protected:
  void Append(const std::string& text) {
    control.entries.Insert(control.entries.Size(), text);
    model.Inserted(control.entries.Size() - 1);
  }
  QStringList Rows() const {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
      rows << model.index(row, 0).data().toString();
    }
    return rows;
  }

  Control control;
  // Stands between the control it is built from and the spies that watch it, because members are
  // initialized in the order of their declaration.
  ControlListModel model{control, nullptr};
  QSignalSpy inserted{&model, &QAbstractItemModel::rowsInserted};
  QSignalSpy removed{&model, &QAbstractItemModel::rowsRemoved};
  QSignalSpy reset{&model, &QAbstractItemModel::modelReset};
};

TEST_F(ControlListModelTest, AppendedEntriesAreAnnouncedTogether) {
  for (int i = 0; i < 1000; ++i) Append("entry " + std::to_string(i));
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_TRUE(model.Pending());
  model.Synchronize();
  ASSERT_EQ(inserted.count(), 1);
  // Arguments 1 and 2 of rowsInserted are the first and the last new row, both included: 0 and 999
  // for 1000 entries.
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 999);
  EXPECT_EQ(model.rowCount(), 1000);
  EXPECT_EQ(model.index(999, 0).data().toString(), "entry 999");
  EXPECT_FALSE(model.Pending());
  model.Synchronize();
  EXPECT_EQ(inserted.count(), 1);
}

TEST_F(ControlListModelTest, SingleChangesAreAnnouncedAtOnceWhenNothingWaits) {
  Append("a");
  Append("c");
  model.Synchronize();
  control.entries.Insert(1, "b");
  model.Inserted(1);
  EXPECT_EQ(Rows(), (QStringList{"a", "b", "c"}));
  control.entries.Erase(0);
  model.Erased(0);
  EXPECT_EQ(Rows(), (QStringList{"b", "c"}));
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(reset.count(), 0);
}

TEST_F(ControlListModelTest, OtherChangesWhileAppendsWaitResetTheModel) {
  Append("x");
  model.Synchronize();
  Append("z");
  control.entries.Insert(0, "w");  // before the announced row, while "z" still waits
  model.Inserted(0);
  EXPECT_EQ(Rows(), (QStringList{"w"}));  // stale until the next Synchronize, never out of range
  model.Synchronize();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(Rows(), (QStringList{"w", "x", "z"}));
}

TEST_F(ControlListModelTest, ErasingAnEntryThatWasNeverAnnouncedChangesNoRow) {
  Append("a");
  model.Synchronize();
  Append("b");
  control.entries.Erase(1);
  // Only row 0 has been announced, so index 1 is still unknown to the views; a removal signal for
  // it would name a row they never had.
  model.Erased(1);
  model.Synchronize();
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(Rows(), (QStringList{"a"}));
}

TEST_F(ControlListModelTest, ClearingEmptiesTheModelAtOnce) {
  Append("a");
  Append("b");
  control.entries.Clear();
  model.Cleared();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.Pending());
}

}  // namespace
