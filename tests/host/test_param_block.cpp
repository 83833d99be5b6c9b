// Parameter blocks: defaults from the table, animated values and the validity they leave,
// change notifications, validators, references held by node and map parameters, undo and redo.
#include <gtest/gtest.h>

#include "host/core.h"
#include "test_classes.h"

using namespace hosttest;

namespace {

class ParamBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { resetHost(); }
  void TearDown() override {
    GetCOREInterface()->SetAnimateMode(false);
    theScene().clear();
  }
  // An object shown by a node, so that it lives as long as the scene.
  TestObject* makeObject(const std::string& name = "obj") {
    auto* obj = new TestObject();
    theScene().CreateObjectNode(obj, name);
    return obj;
  }
};

TEST_F(ParamBlockTest, NewBlockHoldsTheTableDefaults) {
  TestObject* obj = makeObject();
  IParamBlock2* pb = obj->pblock;
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(pb->GetOwner(), obj);
  EXPECT_FLOAT_EQ(pb->GetFloat(kWidth), 10);
  EXPECT_EQ(pb->GetInt(kCount), 5);
  EXPECT_TRUE(pb->GetBool(kOn));
  EXPECT_EQ(pb->GetColor(kTint), (Color{0.5f, 0.25f, 1}));
  EXPECT_EQ(pb->GetINode(kTarget), nullptr);
  EXPECT_EQ(pb->GetTexmap(kMap), nullptr);
  EXPECT_EQ(pb->Count(kItems), 0);
  EXPECT_EQ(pb->GetDesc()->FindParam("count")->id, kCount);
  EXPECT_EQ(pb->GetDesc()->FindParam("nothing"), nullptr);
}

TEST_F(ParamBlockTest, WrongTypeOrIdIsRefused) {
  IParamBlock2* pb = makeObject()->pblock;
  EXPECT_FALSE(pb->SetValue(kWidth, 0, 3));     // int into a float
  EXPECT_FALSE(pb->SetValue(kCount, 0, 2.5f));  // float into an int
  EXPECT_FALSE(pb->SetValue(99, 0, 1.0f));
  EXPECT_FLOAT_EQ(pb->GetFloat(kWidth), 10);
  EXPECT_EQ(pb->GetInt(kCount), 5);
  EXPECT_EQ(pb->GetInt(99), 0);
  // Booleans are stored as 0 or 1.
  EXPECT_TRUE(pb->SetValue(kOn, 0, 7));
  EXPECT_EQ(pb->GetInt(kOn), 1);
}

// A loaded boolean is 0 or 1 whatever the file holds, like one that is set.
TEST_F(ParamBlockTest, LoadedBooleanIsZeroOrOne) {
  IParamBlock2* pb = makeObject()->pblock;
  for (int32_t stored : {7, -1, 0, 1}) {
    SCOPED_TRACE(stored);
    ISave s;
    s.BeginChunk(0x0001);
    s.WriteValue(ParamId(kOn));
    s.WriteValue(uint8_t(ParamType::kBool));
    s.WriteValue(stored);
    s.EndChunk();
    ILoad l(s.bytes().data(), s.bytes().size());
    ASSERT_EQ(pb->Load(&l), IOResult::kOk);
    EXPECT_EQ(pb->GetInt(kOn), stored != 0 ? 1 : 0);
  }
}

// Keys at frames 0 and 10 with values 0 and 100: linear between, constant outside, and every read
// of an animated value narrows the validity to the instant read.
TEST_F(ParamBlockTest, AnimatedFloatInterpolatesAndNarrowsValidity) {
  IParamBlock2* pb = makeObject()->pblock;
  GetCOREInterface()->SetAnimateMode(true);
  ASSERT_TRUE(pb->SetValue(kWidth, framesToTicks(0), 0.0f));
  ASSERT_TRUE(pb->SetValue(kWidth, framesToTicks(10), 100.0f));
  GetCOREInterface()->SetAnimateMode(false);
  ASSERT_TRUE(pb->IsAnimated(kWidth));

  struct Case {
    TimeValue t;
    float value;
  } cases[] = {{framesToTicks(-5), 0},   {framesToTicks(0), 0},    {framesToTicks(5), 50},
               {framesToTicks(10), 100}, {framesToTicks(20), 100}, {framesToTicks(1) + 80, 15}};
  for (const Case& c : cases) {
    Interval valid = Interval::Forever();
    EXPECT_FLOAT_EQ(pb->GetFloat(kWidth, c.t, &valid), c.value) << c.t;
    EXPECT_EQ(valid, Interval::Instant(c.t)) << c.t;
  }
  // Other parameters leave the interval alone, and an interval already narrower stays so.
  Interval valid(0, 100);
  pb->GetInt(kCount, 50, &valid);
  pb->GetColor(kTint, 50, &valid);
  EXPECT_EQ(valid, Interval(0, 100));
  pb->GetFloat(kWidth, 50, &valid);
  EXPECT_EQ(valid, Interval::Instant(50));
  pb->GetFloat(kWidth, 200, &valid);  // a disjoint instant empties it
  EXPECT_TRUE(valid.Empty());
}

// Keys far apart in time (a span wider than the 32-bit tick range) still interpolate along the
// straight line between them.
TEST(KeyTrackTest, WideKeySpansInterpolate) {
  KeyTrack<float> track;
  track.setKey(-2000000000, 0.0f);
  track.setKey(2000000000, 1.0f);
  struct Case {
    TimeValue t;
    float value;
  } cases[] = {{-2000000000, 0}, {0, 0.5f}, {1000000000, 0.75f}, {2000000000, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(track.value(c.t, nullptr), c.value) << c.t;
}

TEST_F(ParamBlockTest, FirstKeyAwayFromZeroKeysTheOldValueAtZero) {
  IParamBlock2* pb = makeObject()->pblock;
  pb->SetValue(kWidth, 0, 20.0f);
  GetCOREInterface()->SetAnimateMode(true);
  pb->SetValue(kWidth, 1600, 40.0f);
  GetCOREInterface()->SetAnimateMode(false);
  EXPECT_EQ(pb->NumKeys(kWidth), 2);
  EXPECT_FLOAT_EQ(pb->GetFloat(kWidth, 0), 20);
  EXPECT_FLOAT_EQ(pb->GetFloat(kWidth, 800), 30);
  // Once animated, a set outside animate mode moves or adds a key rather than the constant.
  pb->SetValue(kWidth, 1600, 60.0f);
  EXPECT_EQ(pb->NumKeys(kWidth), 2);
  EXPECT_FLOAT_EQ(pb->GetFloat(kWidth, 800), 40);
}

TEST_F(ParamBlockTest, AnimatedColourInterpolatesPerChannel) {
  IParamBlock2* pb = makeObject()->pblock;
  GetCOREInterface()->SetAnimateMode(true);
  pb->SetValue(kTint, 0, Color{0, 0, 0});
  pb->SetValue(kTint, 100, Color{1, 0.5f, 0.25f});
  GetCOREInterface()->SetAnimateMode(false);
  Interval valid;
  Color c = pb->GetColor(kTint, 50, &valid);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.g, 0.25f);
  EXPECT_FLOAT_EQ(c.b, 0.125f);
  EXPECT_EQ(valid, Interval::Instant(50));
}

TEST_F(ParamBlockTest, ConstantValuesKeepValidityForever) {
  IParamBlock2* pb = makeObject()->pblock;
  pb->SetValue(kWidth, 500, 33.0f);  // not in animate mode: no key
  Interval valid;
  EXPECT_FLOAT_EQ(pb->GetFloat(kWidth, 900, &valid), 33);
  EXPECT_EQ(pb->NumKeys(kWidth), 0);
  EXPECT_TRUE(valid.IsForever());
}

// The owner hears each change after the value is stored, with the parameter named; the change
// then travels on to the owner's node and to whatever references that node.
TEST_F(ParamBlockTest, ChangeNotificationNamesTheParameterAndPropagates) {
  TestObject* watched = makeObject("watched");
  TestObject* watcher = makeObject("watcher");
  INode* watchedNode = theScene().GetINodeByName("watched");
  ASSERT_TRUE(watcher->pblock->SetValue(kTarget, 0, watchedNode));
  watcher->changes.clear();

  watched->pblock->SetValue(kWidth, 0, 42.0f);
  watched->pblock->SetValue(kCount, 0, 3);
  EXPECT_EQ(watched->changes, (std::vector<ParamId>{kWidth, kCount}));
  EXPECT_FLOAT_EQ(watched->seenWidth.front(), 42);
  // The watcher's block saw its node change and named its own node parameter.
  EXPECT_EQ(watcher->changes, (std::vector<ParamId>{kTarget, kTarget}));

  watcher->changes.clear();
  watchedNode->SetNodeTM(0, TransMatrix({1, 2, 3}));
  EXPECT_EQ(watcher->changes, (std::vector<ParamId>{kTarget}));
}

TEST_F(ParamBlockTest, ValidatorRefusesAndLeavesTheValue) {
  IParamBlock2* pb = makeObject()->pblock;
  INode* good = theScene().CreateObjectNode(nullptr, "good");
  INode* bad = theScene().CreateObjectNode(nullptr, "bad");
  ASSERT_TRUE(pb->SetValue(kTarget, 0, good));
  static_cast<TestObject*>(pb->GetOwner())->changes.clear();
  EXPECT_FALSE(pb->SetValue(kTarget, 0, bad));
  EXPECT_EQ(pb->GetINode(kTarget), good);
  EXPECT_TRUE(static_cast<TestObject*>(pb->GetOwner())->changes.empty());
  EXPECT_TRUE(pb->SetValue(kTarget, 0, static_cast<INode*>(nullptr)));
  EXPECT_EQ(pb->GetINode(kTarget), nullptr);
}

TEST_F(ParamBlockTest, DeletedNodesLeaveEveryKindOfNodeParameter) {
  TestObject* obj = makeObject();
  INode* a = theScene().CreateObjectNode(nullptr, "a");
  INode* b = theScene().CreateObjectNode(nullptr, "b");
  IParamBlock2* pb = obj->pblock;
  pb->SetValue(kTarget, 0, a);
  pb->Append(kItems, a);
  pb->Append(kItems, b);
  pb->SetValue(kLink, 0, a);
  EXPECT_EQ(pb->GetINode(kLink), a);
  obj->changes.clear();

  theScene().DeleteNode(a);
  EXPECT_EQ(pb->GetINode(kTarget), nullptr);
  EXPECT_EQ(pb->GetINode(kLink), nullptr);  // held by handle, without a reference
  ASSERT_EQ(pb->Count(kItems), 2);
  EXPECT_EQ(pb->GetINode(kItems, 0, nullptr, 0), nullptr);
  EXPECT_EQ(pb->GetINode(kItems, 0, nullptr, 1), b);
  // The owner heard of it, and already read the emptied parameter.
  ASSERT_FALSE(obj->changes.empty());
  EXPECT_EQ(obj->seenTarget.back(), nullptr);
  EXPECT_TRUE(pb->Delete(kItems, 0, 1));
  EXPECT_EQ(pb->GetINode(kItems, 0, nullptr, 0), b);
  EXPECT_FALSE(pb->Delete(kItems, 0, 2));
}

TEST_F(ParamBlockTest, MapParameterOwnsItsMap) {
  TestObject* obj = makeObject();
  TestMap::destroyed = 0;
  obj->pblock->SetValue(kMap, 0, new TestMap());
  obj->pblock->SetValue(kMap, 0, new TestMap());  // the first map loses its only reference
  EXPECT_EQ(TestMap::destroyed, 1);
  theScene().clear();  // node, object, block, map
  EXPECT_EQ(TestMap::destroyed, 2);
}

TEST_F(ParamBlockTest, UndoAndRedoRestoreValuesKeysAndReferences) {
  TestObject* obj = makeObject();
  IParamBlock2* pb = obj->pblock;
  INode* a = theScene().CreateObjectNode(nullptr, "a");
  TestMap::destroyed = 0;
  auto* first = new TestMap();
  pb->SetValue(kMap, 0, first);

  theHold().Begin();
  pb->SetValue(kWidth, 0, 11.0f);
  GetCOREInterface()->SetAnimateMode(true);
  pb->SetValue(kWidth, 160, 12.0f);
  GetCOREInterface()->SetAnimateMode(false);
  pb->SetValue(kCount, 0, 8);
  pb->SetValue(kTarget, 0, a);
  pb->SetValue(kMap, 0, new TestMap());
  theHold().Accept("Edit");
  // The replaced map is kept for the undo step.
  EXPECT_EQ(TestMap::destroyed, 0);
  ASSERT_EQ(theHold().undoName(), "Edit");

  obj->changes.clear();
  ASSERT_TRUE(theHold().Undo());
  EXPECT_FLOAT_EQ(pb->GetFloat(kWidth, 160), 10);
  EXPECT_EQ(pb->NumKeys(kWidth), 0);
  EXPECT_EQ(pb->GetInt(kCount), 5);
  EXPECT_EQ(pb->GetINode(kTarget), nullptr);
  EXPECT_EQ(pb->GetTexmap(kMap), first);
  // Records are undone newest first, each telling the owner.
  EXPECT_EQ(obj->changes, (std::vector<ParamId>{kMap, kTarget, kCount, kWidth, kWidth}));

  ASSERT_TRUE(theHold().Redo());
  EXPECT_FLOAT_EQ(pb->GetFloat(kWidth, 160), 12);
  EXPECT_FLOAT_EQ(pb->GetFloat(kWidth, 0), 11);
  EXPECT_EQ(pb->GetInt(kCount), 8);
  EXPECT_EQ(pb->GetINode(kTarget), a);
  EXPECT_NE(pb->GetTexmap(kMap), first);
  EXPECT_NE(pb->GetTexmap(kMap), nullptr);

  // Dropping the history lets the replaced map go.
  theHold().clearHistory();
  EXPECT_EQ(TestMap::destroyed, 1);
}

TEST_F(ParamBlockTest, NothingIsRecordedOutsideTheHoldOrWhileSuspended) {
  IParamBlock2* pb = makeObject()->pblock;
  pb->SetValue(kCount, 0, 1);
  theHold().Begin();
  theHold().Suspend();
  pb->SetValue(kCount, 0, 2);
  theHold().Resume();
  theHold().Accept("Nothing");
  EXPECT_EQ(theHold().undoCount(), 0);
  EXPECT_FALSE(theHold().Undo());
  EXPECT_EQ(pb->GetInt(kCount), 2);
}

TEST_F(ParamBlockTest, CloneCopiesValuesAndClonesMaps) {
  TestObject* obj = makeObject();
  INode* a = theScene().CreateObjectNode(nullptr, "a");
  auto* map = new TestMap();
  obj->pblock->SetValue(kWidth, 0, 3.0f);
  obj->pblock->SetValue(kTarget, 0, a);
  obj->pblock->SetValue(kMap, 0, map);
  RemapDir remap;
  auto* copy = static_cast<IParamBlock2*>(remap.CloneRef(obj->pblock));
  ASSERT_NE(copy, nullptr);
  TestObject holder;
  holder.ReplaceReference(0, copy);  // drops the holder's own default block
  EXPECT_EQ(copy->GetOwner(), &holder);
  EXPECT_FLOAT_EQ(copy->GetFloat(kWidth), 3);
  EXPECT_EQ(copy->GetINode(kTarget), a);
  EXPECT_NE(copy->GetTexmap(kMap), map);
  EXPECT_NE(copy->GetTexmap(kMap), nullptr);
  copy->SetValue(kWidth, 0, 4.0f);
  EXPECT_FLOAT_EQ(obj->pblock->GetFloat(kWidth), 3);
}

}  // namespace
