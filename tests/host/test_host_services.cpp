// Host services around the objects: transforms, intervals, chunk reading limits, notification
// order, one-shot timers, render bracketing, node names and dependents, the class directory and
// checked calls of published functions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/chunk_io.h"
#include "host/core.h"
#include "host/function_publish.h"
#include "host/matrix3.h"
#include "host/notify.h"
#include "host/plugin_abi.h"
#include "test_classes.h"

using namespace hosttest;

namespace {

// A quarter turn in radians, the unit the rotation functions take.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Compares each component with an absolute tolerance, so longer calculations pass a wider one.
void expectNear(const Point3& a, const Point3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Quarter turns move axes counter-clockwise seen from the positive end of the axis.
TEST(Matrix3Test, QuarterTurnsAndComposition) {
  // Points are row vectors, so in * m applies m. The scaling row takes (1, 1, 1) to (2, 3, 4) and
  // then adds (1, 1, 1), giving (3, 4, 5). A third of a turn about (1, 1, 1) carries X to Y; as
  // that axis is not of unit length, the row also fails if RotAngleAxisMatrix stops normalising
  // it.
  struct Case {
    Matrix3 m;
    Point3 in, out;
  } cases[] = {
      {RotateZMatrix(kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {RotateXMatrix(kHalfPi), {0, 1, 0}, {0, 0, 1}},
      {RotateYMatrix(kHalfPi), {0, 0, 1}, {1, 0, 0}},
      {RotAngleAxisMatrix({0, 0, 1}, kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {RotAngleAxisMatrix({1, 1, 1}, 2 * std::numbers::pi_v<float> / 3), {1, 0, 0}, {0, 1, 0}},
      {ScaleMatrix({2, 3, 4}) * TransMatrix({1, 1, 1}), {1, 1, 1}, {3, 4, 5}},
      // The left matrix applies first: translate, then turn.
      {TransMatrix({1, 0, 0}) * RotateZMatrix(kHalfPi), {0, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) expectNear(c.in * c.m, c.out);

  Matrix3 m;
  m.SetTrans({5, 0, 0});
  m.RotateZ(kHalfPi);  // appended: the translation turns too
  expectNear(m.GetTrans(), {0, 5, 0});
  Matrix3 s;
  s.SetTrans({1, 2, 3});
  // The flag says whether the translation is scaled too: true doubles (1, 2, 3) to (2, 4, 6),
  // false leaves it there. Both calls scale the axes, so the first row goes from 1 to 2 to 4.
  s.Scale({2, 2, 2}, true);
  expectNear(s.GetTrans(), {2, 4, 6});
  s.Scale({2, 2, 2}, false);
  expectNear(s.GetTrans(), {2, 4, 6});
  expectNear(s.GetRow(0), {4, 0, 0});
}

// Tilting the up axis onto a surface normal n: a turn about z x n by the angle between them (the
// way placed instances are stood on a slope) takes (0, 0, 1) to n.
TEST(Matrix3Test, AxisAngleTurnStandsZOnANormal) {
  // No normal here is parallel to Z: the cross product would then be zero and dividing by its
  // length would give no axis.
  for (Point3 n : {Point3{0.3f, -0.4f, 0.866f}, Point3{-0.9f, 0.1f, 0.2f}, Point3{0, 1, 0.01f}}) {
    n = Normalize(n);
    Point3 a = CrossProd({0, 0, 1}, n);
    // For a unit n the length of a is the sine of the angle and n.z its cosine, so atan2 covers 0
    // to 180 degrees. For (0, 1, 0.01) the axis is (-1, 0, 0) and the angle about 89.4 degrees.
    Matrix3 m = RotAngleAxisMatrix(a / Length(a), std::atan2(Length(a), n.z));
    expectNear(Point3{0, 0, 1} * m, n);
    // X must keep its length, which rules out a matrix that reaches n by stretching.
    EXPECT_NEAR(Length(Point3{1, 0, 0} * m), 1, 1e-5f);
  }
}

TEST(Matrix3Test, InverseUndoesTheTransform) {
  // Uneven scaling makes the inverse differ from the transpose, so a shortcut meant for pure
  // rotations would fail here.
  Matrix3 m = ScaleMatrix({2, 0.5f, 3}) * RotAngleAxisMatrix({0.3f, -1, 0.2f}, 0.7f);
  m.SetTrans({10, -4, 2.5f});
  Matrix3 inv = Inverse(m);
  for (Point3 p : {Point3{0, 0, 0}, Point3{1, 2, 3}, Point3{-7, 0.25f, 9}}) {
    expectNear((p * m) * inv, p, 1e-4f);
    expectNear((p * inv) * m, p, 1e-4f);
  }
  // A zero Y scale flattens space and has no inverse; Inverse answers with the identity instead.
  Matrix3 singular = ScaleMatrix({1, 0, 1});
  EXPECT_TRUE(Inverse(singular).IsIdentity());
}

TEST(IntervalTest, IntersectionAndEmptiness) {
  // An intersection runs from the later start to the earlier end. Where that leaves nothing, as
  // with 0 to 4 and 5 to 20, the result must also compare equal to Never().
  EXPECT_EQ(Interval(0, 10) & Interval(5, 20), Interval(5, 10));
  EXPECT_TRUE((Interval(0, 4) & Interval(5, 20)).Empty());
  EXPECT_EQ(Interval(0, 4) & Interval(5, 20), Interval::Never());
  EXPECT_EQ(Interval::Never() & Interval::Forever(), Interval::Never());
  EXPECT_TRUE(Interval::Instant(3).InInterval(3));
  EXPECT_FALSE(Interval::Instant(3).InInterval(4));
  // A frame is 160 ticks.
  EXPECT_EQ(framesToTicks(2), 320);
}

TEST(ChunkIoTest, NestedChunksAndReadLimits) {
  // One outer chunk holds two siblings, an integer of four bytes and a string. The reader below
  // has to open and close them in the same nesting.
  ISave s;
  s.BeginChunk(0x100);
  s.BeginChunk(0x101);
  s.WriteValue(int32_t(7));
  s.EndChunk();
  s.BeginChunk(0x102);
  s.WriteString("abc");
  s.EndChunk();
  s.EndChunk();
  ILoad l(s.bytes().data(), s.bytes().size());
  ASSERT_EQ(l.OpenChunk(), IOResult::kOk);
  EXPECT_EQ(l.CurChunkID(), 0x100);
  ASSERT_EQ(l.OpenChunk(), IOResult::kOk);
  EXPECT_EQ(l.CurChunkID(), 0x101);
  EXPECT_EQ(l.CurChunkLength(), 4u);
  int64_t tooBig = 0;
  // Starts at a value Read would not report, so the 4 checked below must come from Read, which
  // gives the count even when it fails.
  size_t got = 99;
  EXPECT_EQ(l.Read(&tooBig, 8, &got), IOResult::kError);  // never past the chunk
  EXPECT_EQ(got, 4u);
  l.CloseChunk();
  ASSERT_EQ(l.OpenChunk(), IOResult::kOk);
  std::string text;
  EXPECT_EQ(l.ReadString(text), IOResult::kOk);
  EXPECT_EQ(text, "abc");
  l.CloseChunk();
  // The end is reported per level: first no child is left in 0x100, then, once that is closed,
  // nothing is left at the top.
  EXPECT_EQ(l.OpenChunk(), IOResult::kEnd);
  l.CloseChunk();
  EXPECT_EQ(l.OpenChunk(), IOResult::kEnd);

  // A child whose length runs past its parent, and a header cut short.
  std::vector<uint8_t> b = s.bytes();
  // The first child's header directly follows the outer one, so this byte belongs to the child.
  // The outer header is untouched, which is why the outer chunk still opens and only the child is
  // refused.
  b[kChunkHeaderBytes + 2] = 0x40;
  ILoad bad(b.data(), b.size());
  ASSERT_EQ(bad.OpenChunk(), IOResult::kOk);
  EXPECT_EQ(bad.OpenChunk(), IOResult::kError);
  ILoad cut(s.bytes().data(), 5);
  EXPECT_EQ(cut.OpenChunk(), IOResult::kError);
}

// Handlers are plain functions and capture nothing, so they log to a global that the test clears
// between broadcasts.
std::vector<std::string> gCalls;
// The text in param tells apart several registrations of this one handler. info may be null, so it
// is tested before use.
void handlerA(void* param, NotifyInfo* info) {
  gCalls.push_back(std::string("A") + static_cast<const char*>(param) + ":" +
                   (info ? std::to_string(info->intcode) : "null"));
}
void handlerB(void* param, NotifyInfo*) {
  gCalls.push_back(std::string("B") + static_cast<const char*>(param));
  UnRegisterNotification(handlerA, const_cast<char*>("2"), 0x77);  // drop a later handler
}

TEST(NotifyTest, RegistrationOrderDuplicatesAndRemovalDuringBroadcast) {
  gCalls.clear();
  char one[] = "1", two[] = "2";
  // A registration is known by handler, parameter and code together. Repeating all three is
  // refused, while a different parameter or code makes a separate entry.
  EXPECT_TRUE(RegisterNotification(handlerA, one, 0x77));
  EXPECT_FALSE(RegisterNotification(handlerA, one, 0x77));
  EXPECT_TRUE(RegisterNotification(handlerB, one, 0x77));
  EXPECT_TRUE(RegisterNotification(handlerA, const_cast<char*>("2"), 0x77));
  EXPECT_TRUE(RegisterNotification(handlerA, two, 0x78));
  EXPECT_EQ(notificationCount(0x77), 3);
  BroadcastNotification(0x77);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A1:119", "B1"}));
  gCalls.clear();
  // With false as the last argument the handlers get a null info.
  BroadcastNotification(0x78, nullptr, false);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A2:null"}));
  // Registrations outlive the test, but one and two are local arrays, so entries left behind would
  // hand dead pointers to a later broadcast.
  UnRegisterNotification(handlerA, one, 0x77);
  UnRegisterNotification(handlerB, one, 0x77);
  UnRegisterNotification(handlerA, two, 0x78);
  EXPECT_FALSE(UnRegisterNotification(handlerA, two, 0x78));
  EXPECT_EQ(notificationCount(0x77), 0);
}

TEST(MessageLoopTest, TimersFireOnceInDueOrder) {
  // The loop keeps its own clock, moved by advance(), so the test waits for no real time.
  MessageLoop loop;
  std::vector<int> fired;
  loop.setTimer(80, [&](TimerId) { fired.push_back(80); });
  TimerId killed = loop.setTimer(10, [&](TimerId) { fired.push_back(-1); });
  // The inner timer is set while the clock reads 30, so it is due at 50 and fires within the same
  // advance(79). This would fail if the clock jumped to 79 before the callbacks ran.
  loop.setTimer(30, [&](TimerId) {
    fired.push_back(30);
    loop.setTimer(20, [&](TimerId) { fired.push_back(50); });  // due at 50
  });
  loop.setTimer(30, [&](TimerId) { fired.push_back(31); });  // same due time, set later
  EXPECT_TRUE(loop.killTimer(killed));
  EXPECT_FALSE(loop.killTimer(killed));
  // Stops one millisecond short of the timer due at 80, which must stay pending until the next
  // advance(1).
  loop.advance(79);
  EXPECT_EQ(fired, (std::vector<int>{30, 31, 50}));
  EXPECT_EQ(loop.nowMs(), 79u);
  EXPECT_EQ(loop.pendingCount(), 1);
  loop.advance(1);
  EXPECT_EQ(fired, (std::vector<int>{30, 31, 50, 80}));
  EXPECT_EQ(loop.pendingCount(), 0);
  loop.advance(1000);
  EXPECT_EQ(fired.size(), 4u);
}

TEST(MessageLoopTest, RunUntilIdleStopsEndlessChains) {
  MessageLoop loop;
  int count = 0;
  // A named std::function lets the callback set itself again; a lambda held in auto could not
  // refer to itself in its own initialiser.
  std::function<void(TimerId)> again = [&](TimerId) {
    ++count;
    loop.setTimer(5, again);
  };
  loop.setTimer(5, again);
  // The argument caps how many timers fire, without which this chain would never go idle. A
  // hundred timers 5 ms apart leave the clock at 500.
  EXPECT_EQ(loop.runUntilIdle(100), 100);
  EXPECT_EQ(count, 100);
  EXPECT_EQ(loop.nowMs(), 500u);
}

// The log is static so that logCode can write to it as well: object calls and notifications form
// one sequence whose order can be checked.
class RenderProbe : public GeomObject {
 public:
  // Asks for the active state during the call, to show that it is set before objects hear of the
  // render.
  int RenderBegin(TimeValue, uint32_t) override {
    log.push_back(std::string("begin active=") +
                  (GetCOREInterface()->IsRenderActive() ? "1" : "0"));
    return 0;
  }
  int RenderEnd(TimeValue) override {
    log.push_back("end");
    return 0;
  }
  static inline std::vector<std::string> log;
};

void logCode(void*, NotifyInfo* info) {
  RenderProbe::log.push_back("notify " + std::to_string(info->intcode));
}

TEST(RenderStateTest, RenderBracketsObjectsAndNotifications) {
  resetHost();
  RenderProbe::log.clear();
  theScene().CreateObjectNode(new RenderProbe(), "probe");
  for (int code : {kNotifyPreRender, kNotifyPostRender, kNotifyPreRenderFrame,
                   kNotifyPostRenderFrame, kNotifyPreRenderEval})
    RegisterNotification(logCode, nullptr, code);
  RenderState& rs = GetCOREInterface()->renderState();
  EXPECT_FALSE(rs.IsRenderActive());
  rs.beginRender(0);
  rs.beginFrame(0);
  rs.endFrame(0);
  rs.endRender(0);
  rs.endRender(0);  // unmatched: nothing
  EXPECT_FALSE(rs.IsRenderActive());
  // RenderBegin comes after the first notification, and RenderEnd after the frame has closed but
  // before the last one. A single "end" shows that the unmatched endRender() reached no object.
  EXPECT_EQ(RenderProbe::log,
            (std::vector<std::string>{"notify 20", "begin active=1", "notify 57", "notify 22",
                                      "notify 23", "end", "notify 21"}));
  // An interactive renderer is active without any of the notifications.
  RenderProbe::log.clear();
  rs.setInteractiveActive(true);
  EXPECT_TRUE(GetCOREInterface()->IsRenderActive());
  rs.setInteractiveActive(false);
  EXPECT_FALSE(rs.IsRenderActive());
  EXPECT_TRUE(RenderProbe::log.empty());
  // Removes the same five codes registered above, so that renders in later tests are not logged.
  for (int code : {kNotifyPreRender, kNotifyPostRender, kNotifyPreRenderFrame,
                   kNotifyPostRenderFrame, kNotifyPreRenderEval})
    UnRegisterNotification(logCode, nullptr, code);
  theScene().clear();
}

TEST(SceneTest, UniqueNamesAndFirstNode) {
  resetHost();
  Scene& scene = theScene();
  EXPECT_EQ(scene.uniqueName("Terrain"), "Terrain");
  auto* obj = new TestObject();
  INode* a = scene.CreateObjectNode(obj, "Terrain");
  // A node may have no object. The taken name gets the first free number, 001; with 002 then used
  // outright, the next free name is Terrain003.
  INode* b = scene.CreateObjectNode(nullptr, "Terrain");
  scene.CreateObjectNode(nullptr, "Terrain002");
  EXPECT_EQ(b->GetName(), "Terrain001");
  EXPECT_EQ(scene.uniqueName("Terrain"), "Terrain003");
  EXPECT_NE(a->GetHandle(), b->GetHandle());
  EXPECT_EQ(scene.GetINodeByHandle(b->GetHandle()), b);
  EXPECT_EQ(firstNodeOf(obj), a);
  EXPECT_EQ(a->GetBaseObject(), obj);
  EXPECT_EQ(firstNodeOf(nullptr), nullptr);
  // By default SelectNode replaces the selection, while false adds to it. Index 0 is a although b
  // was picked first, so indices do not follow the order of picking.
  scene.SelectNode(b);
  scene.SelectNode(a, false);
  EXPECT_EQ(scene.GetSelNodeCount(), 2);
  EXPECT_EQ(scene.GetSelNode(0), a);
  scene.SelectNode(b);
  EXPECT_EQ(scene.GetSelNodeCount(), 1);
  scene.clear();
}

TEST(ClassDirectoryTest, CreatesByIdAndRefusesNonModules) {
  resetHost();
  ClassDirectory& dir = theClassDirectory();
  EXPECT_FALSE(dir.addClass(testObjectDesc()));  // already there
  ReferenceTarget* obj = dir.create(kGeomObjectClassId, kTestObjectId);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->ClassID(), kTestObjectId);
  // The object was never put in a scene, so the test has to delete it.
  delete obj;
  EXPECT_EQ(dir.create(kTexmapClassId, kTestObjectId), nullptr);  // wrong super class
  EXPECT_EQ(dir.findByName("TestMap"), testMapDesc());
  std::string error;
  EXPECT_FALSE(dir.loadModule("/no/such/module.dlo", &error));
  EXPECT_FALSE(error.empty());
  // The three parts are packed side by side: 29000 is 0x7148, 70 is 0x46, and the last byte is 0.
  EXPECT_EQ(makeSdkVersion(29000, 70, 0), 0x71484600ul);
}

class Adder : public FPInterface {
 public:
  Adder() : FPInterface({0xabc, 0xdef}, "Adder") {}
  // The table is static because a reference to it is returned and must stay valid after the call.
  const std::vector<FPFunctionDef>& functions() const override {
    static const std::vector<FPFunctionDef> table = {
        {0, "add", FPType::kFloat, {{"a", FPType::kFloat}, {"b", FPType::kFloat}}}};
    return table;
  }
  // Relies on callFunction for the checks: args[1] needs two arguments, and std::get throws if one
  // is not a float. The index is ignored since the table has one function.
  FPValue invoke(int, const std::vector<FPValue>& args) override {
    return std::get<float>(args[0]) + std::get<float>(args[1]);
  }
};

TEST(FunctionPublishTest, CallsAreCheckedAgainstTheDeclaration) {
  // twin has the same id and name as adder, so its registration must be refused while adder is
  // there.
  Adder adder, twin;
  ASSERT_TRUE(registerCoreInterface(&adder));
  EXPECT_FALSE(registerCoreInterface(&twin));
  EXPECT_EQ(findCoreInterface("Adder"), &adder);
  EXPECT_EQ(GetCOREInterface(Interface_ID(0xabc, 0xdef)), &adder);
  std::string error;
  FPValue r = callFunction(adder, "add", {1.5f, 2}, &error);  // an int is taken for a float
  ASSERT_TRUE(std::holds_alternative<float>(r)) << error;
  EXPECT_FLOAT_EQ(std::get<float>(r), 3.5f);
  // A failed call returns monostate. The cases are an argument short, a string for a float and a
  // name not in the table.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(callFunction(adder, "add", {1.5f}, &error)));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      callFunction(adder, "add", {1.5f, std::string("x")}, &error)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(callFunction(adder, "sub", {}, &error)));
  // adder is a local, so it must leave the registry before it goes out of scope.
  unregisterCoreInterface(&adder);
  EXPECT_EQ(findCoreInterface("Adder"), nullptr);
}

TEST(UiLogTest, RecordsBoxesAndScriptsWithoutRunningThem) {
  UiLog& ui = theUiLog();
  ui.clear();
  // Boxes answer kOk until setReply chooses another reply, so no test waits for a user.
  EXPECT_EQ(ui.MessageBox("Done", "Geolume"), MessageBoxReply::kOk);
  ui.setReply(MessageBoxReply::kNo);
  EXPECT_EQ(ui.MessageBox("Replace?", "Geolume", MessageBoxType::kYesNo), MessageBoxReply::kNo);
  EXPECT_FALSE(ui.ExecuteScript("print 1"));
  ASSERT_EQ(ui.messageBoxes().size(), 2u);
  EXPECT_EQ(ui.messageBoxes()[1].text, "Replace?");
  EXPECT_EQ(ui.scripts(), (std::vector<std::string>{"print 1"}));
  // The log is shared by the whole program, so it is emptied for the tests that follow.
  ui.clear();
}

}  // namespace
