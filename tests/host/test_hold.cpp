// The undo hold: when records are kept, how steps are named and closed, the order undo and redo
// run records in, Cancel, and records that outlive what they edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_classes.h"

using namespace hosttest;

namespace {

// Appends "<name>:undo", "<name>:cancel" or "<name>:redo" to a shared log.
class LogRecord : public RestoreObj {
 public:
  LogRecord(std::vector<std::string>* log, std::string name, ReferenceTarget* owner = nullptr)
      : log_(log), name_(std::move(name)), owner_(owner) {}
  void Restore(bool isUndo) override { log_->push_back(name_ + (isUndo ? ":undo" : ":cancel")); }
  void Redo() override { log_->push_back(name_ + ":redo"); }
  ReferenceTarget* Owner() override { return owner_; }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  ReferenceTarget* owner_;
};

class HoldTest : public ::testing::Test {
 protected:
  void SetUp() override { resetHost(); }
  void TearDown() override { theHold().clearHistory(); }
  std::vector<std::string> log;
};

TEST_F(HoldTest, StepsUndoNewestFirstAndRedoOldestFirst) {
  theHold().Begin();
  EXPECT_TRUE(theHold().Holding());
  theHold().Put(new LogRecord(&log, "a"));
  theHold().Put(new LogRecord(&log, "b"));
  theHold().Accept("First");
  EXPECT_FALSE(theHold().Holding());
  theHold().Begin();
  theHold().Put(new LogRecord(&log, "c"));
  theHold().Accept("Second");
  ASSERT_EQ(theHold().undoCount(), 2);
  EXPECT_EQ(theHold().undoName(), "Second");

  EXPECT_TRUE(theHold().Undo());
  EXPECT_TRUE(theHold().Undo());
  EXPECT_FALSE(theHold().Undo());
  EXPECT_EQ(theHold().redoName(), "First");
  EXPECT_TRUE(theHold().Redo());
  EXPECT_EQ(log, (std::vector<std::string>{"c:undo", "b:undo", "a:undo", "a:redo", "b:redo"}));
  EXPECT_EQ(theHold().undoName(), "First");
  EXPECT_EQ(theHold().redoName(), "Second");
}

TEST_F(HoldTest, NewStepClearsRedo) {
  theHold().Begin();
  theHold().Put(new LogRecord(&log, "a"));
  theHold().Accept("A");
  theHold().Undo();
  theHold().Begin();
  theHold().Put(new LogRecord(&log, "b"));
  theHold().Accept("B");
  EXPECT_EQ(theHold().redoCount(), 0);
  EXPECT_FALSE(theHold().Redo());
}

TEST_F(HoldTest, NestedBeginsMakeOneStepNamedByTheOutermostAccept) {
  theHold().Begin();
  theHold().Put(new LogRecord(&log, "outer"));
  theHold().Begin();
  theHold().Put(new LogRecord(&log, "inner"));
  theHold().Accept("Inner");
  EXPECT_TRUE(theHold().Holding());
  EXPECT_EQ(theHold().undoCount(), 0);
  theHold().Accept("Outer");
  ASSERT_EQ(theHold().undoCount(), 1);
  EXPECT_EQ(theHold().undoName(), "Outer");
  theHold().Undo();
  EXPECT_EQ(log, (std::vector<std::string>{"inner:undo", "outer:undo"}));
}

TEST_F(HoldTest, RecordsAreKeptOnlyWhileHolding) {
  theHold().Put(new LogRecord(&log, "before"));  // not holding: deleted at once
  theHold().Begin();
  theHold().Suspend();
  EXPECT_FALSE(theHold().Holding());
  theHold().Put(new LogRecord(&log, "suspended"));
  theHold().Resume();
  theHold().Accept("Empty");  // nothing held: no step
  EXPECT_EQ(theHold().undoCount(), 0);
  theHold().Begin();
  theHold().Put(new LogRecord(&log, "kept"));
  theHold().Accept("Kept");
  theHold().Undo();
  EXPECT_EQ(log, (std::vector<std::string>{"kept:undo"}));
}

TEST_F(HoldTest, CancelPutsBackAndRecordsNoStep) {
  theHold().Begin();
  theHold().Put(new LogRecord(&log, "a"));
  theHold().Put(new LogRecord(&log, "b"));
  theHold().Cancel();
  EXPECT_FALSE(theHold().Holding());
  EXPECT_EQ(theHold().undoCount(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"b:cancel", "a:cancel"}));
}

TEST_F(HoldTest, UndoWaitsWhileTheHoldIsOpen) {
  theHold().Begin();
  theHold().Put(new LogRecord(&log, "a"));
  theHold().Accept("A");
  theHold().Begin();
  EXPECT_FALSE(theHold().Undo());
  theHold().Accept("none");
  EXPECT_TRUE(theHold().Undo());
}

// An object deleted while the history names it takes its records along; undo then runs the
// rest of the step and never reaches the dead object.
TEST_F(HoldTest, RecordsOfADeletedOwnerAreDiscarded) {
  auto* doomed = new TestObject();
  auto* kept = new TestObject();
  theScene().CreateObjectNode(kept, "kept");
  theHold().Begin();
  theHold().Put(new LogRecord(&log, "doomed", doomed));
  theHold().Put(new LogRecord(&log, "kept", kept));
  theHold().Accept("Both");
  theHold().Begin();
  theHold().Put(new LogRecord(&log, "only", doomed));
  theHold().Accept("Only doomed");
  delete doomed;
  EXPECT_EQ(theHold().undoCount(), 1);  // the step left empty is gone
  EXPECT_EQ(theHold().undoName(), "Both");
  theHold().Undo();
  EXPECT_EQ(log, (std::vector<std::string>{"kept:undo"}));
}

// The same through parameter blocks: deleting the object drops the block's records.
TEST_F(HoldTest, DeletingAnEditedObjectLeavesNothingToUndo) {
  auto* obj = new TestObject();
  INode* node = theScene().CreateObjectNode(obj, "obj");
  theHold().Begin();
  obj->pblock->SetValue(kCount, 0, 7);
  theHold().Accept("Set");
  theScene().DeleteNode(node);
  EXPECT_EQ(theHold().undoCount(), 0);
  EXPECT_FALSE(theHold().Undo());
}

}  // namespace
