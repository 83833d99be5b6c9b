// Command modes, viewport rays and mouse sequences: the stack enters and exits modes as they come
// to and leave the top; a viewport maps screen points to rays and back; the mouse numbers the
// points of a sequence, ends it after the mode's point count, on right click, abort or a 0
// answer, and sends free moves outside a sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/command_mode.h"
#include "host/core.h"
#include "host/mouse_input.h"
#include "host/viewport.h"

namespace {

// Logs every call as "<name>:<what>" and answers the mouse with reply.
class LogMode : public CommandMode, public MouseCallBack {
 public:
  LogMode(std::vector<std::string>* log, std::string name, int points = 2,
          ChangeForegroundCallback* fg = changeForegroundSelected())
      : log_(log), name_(std::move(name)), points_(points), fg_(fg) {}
  int Class() override { return kModifyCommandClass; }
  int ID() override { return 1; }
  MouseCallBack* MouseProc(int* numPoints) override {
    *numPoints = points_;
    return this;
  }
  ChangeForegroundCallback* ChangeFGProc() override { return fg_; }
  bool ChangeFG(CommandMode* old) override { return !old || old->ChangeFGProc() != fg_; }
  void EnterMode() override { log_->push_back(name_ + ":enter"); }
  void ExitMode() override { log_->push_back(name_ + ":exit"); }
  int proc(ViewWindow, int message, int point, int, IPoint2 m) override {
    log_->push_back(name_ + ":" + std::to_string(message) + "/" + std::to_string(point) + "@" +
                    std::to_string(m.x));
    return reply;
  }
  int reply = 1;

 private:
  std::vector<std::string>* log_;
  std::string name_;
  int points_;
  ChangeForegroundCallback* fg_;
};

class CommandModeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    while (stack().size() > 0) stack().PopCommandMode();
  }
  static CommandModeStack& stack() { return GetCOREInterface()->commandModes(); }
  std::vector<std::string> log;
};

TEST_F(CommandModeTest, TheStackEntersAndExitsModesAtItsTop) {
  ChangeForegroundCallback other;
  LogMode a(&log, "a"), b(&log, "b", 2, &other);
  const int changes = stack().foregroundChanges();
  stack().PushCommandMode(&a);
  stack().PushCommandMode(&b);
  EXPECT_EQ(stack().GetCommandMode(), &b);
  stack().PushCommandMode(&a);
  stack().DeleteMode(&a);  // both entries go; b comes back to the top
  EXPECT_EQ(stack().GetCommandMode(), &b);
  EXPECT_EQ(stack().size(), 1);
  stack().PopCommandMode();
  EXPECT_EQ(stack().GetCommandMode(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "a:exit", "b:enter", "b:exit", "a:enter",
                                           "a:exit", "b:enter", "b:exit"}));
  // a after nothing, b after a, a after b, b after a: each a change of foreground.
  EXPECT_EQ(stack().foregroundChanges(), changes + 4);
}

TEST_F(CommandModeTest, ViewportsMapScreenPointsToRaysAndBack) {
  struct Case {
    Matrix3 view;
    float pixel;
  };
  Matrix3 tilted = RotateXMatrix(0.3f) * RotateZMatrix(1.1f);
  tilted.SetTrans(Point3(5.0f, -7.0f, 90.0f));
  const Case cases[] = {{TransMatrix(Point3(0.0f, 0.0f, 50.0f)), 0.5f}, {tilted, 2.0f}};
  Viewports& views = GetCOREInterface()->viewports();
  for (const Case& c : cases) {
    const ViewWindow w = views.open(101, 51, c.view, c.pixel);
    ViewExp* v = views.GetViewExp(w);
    ASSERT_NE(v, nullptr);
    const Ray centre = v->MapScreenToWorldRay({50, 25});
    EXPECT_NEAR(Length(centre.p - c.view.GetTrans()), 0.0f, 1e-4f);
    const Point3 look = c.view.VectorTransform(Point3(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(DotProd(centre.dir, look), 1.0f, 1e-6f);
    // One pixel right is one pixel size along the view's X; one down is along its -Y.
    const Ray right = v->MapScreenToWorldRay({51, 25}), down = v->MapScreenToWorldRay({50, 26});
    const Point3 vx = c.view.VectorTransform(Point3(1, 0, 0));
    const Point3 vy = c.view.VectorTransform(Point3(0, 1, 0));
    EXPECT_NEAR(DotProd(right.p - centre.p, vx), c.pixel, 1e-4f);
    EXPECT_NEAR(DotProd(down.p - centre.p, vy), -c.pixel, 1e-4f);
    for (const IPoint2 p : {IPoint2{0, 0}, IPoint2{100, 50}, IPoint2{-40, 77}}) {
      const Ray r = v->MapScreenToWorldRay(p);
      const Point2 back = v->MapWorldToScreen(r.p + r.dir * 13.0f);
      EXPECT_NEAR(back.x, float(p.x), 1e-3f);
      EXPECT_NEAR(back.y, float(p.y), 1e-3f);
    }
    views.close(w);
    EXPECT_EQ(views.GetViewExp(w), nullptr);
  }
}

TEST_F(CommandModeTest, MouseSequencesNumberTheirPoints) {
  struct Case {
    const char* what;
    int points;
    std::vector<std::string> events;  // p: press, m: move, r: release, c: right click, a: abort
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"press, drags, release",
       2,
       {"m1", "p2", "m3", "m4", "r5", "m6"},
       {"6/0@1", "1/0@2", "2/1@3", "2/1@4", "1/1@5", "6/0@6"}},
      {"a click", 2, {"p1", "r1"}, {"1/0@1", "1/1@1"}},
      {"three points", 3, {"p1", "r2", "m3", "p4", "r4"}, {"1/0@1", "1/1@2", "2/2@3", "1/2@4"}},
      {"right click ends it", 2, {"p1", "c2", "m3", "r4"}, {"1/0@1", "8/1@2", "6/0@3"}},
      {"abort ends it", 2, {"p1", "m2", "a", "m3"}, {"1/0@1", "2/1@2", "0/1@2", "6/0@3"}},
      {"a release with no press", 2, {"r1", "a"}, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    LogMode mode(&log, "m", c.points);
    stack().PushCommandMode(&mode);
    log.clear();
    ViewportMouse& mouse = theViewportMouse();
    for (const std::string& e : c.events) {
      const IPoint2 p{e.size() > 1 ? std::stoi(e.substr(1)) : 0, 0};
      switch (e[0]) {
        case 'p':
          mouse.press(1, p);
          break;
        case 'm':
          mouse.move(1, p);
          break;
        case 'r':
          mouse.release(1, p);
          break;
        case 'c':
          mouse.rightClick(1, p);
          break;
        default:
          mouse.abort(1);
          break;
      }
    }
    std::vector<std::string> expected;
    for (const std::string& l : c.log) expected.push_back("m:" + l);
    EXPECT_EQ(log, expected) << c.what;
    EXPECT_FALSE(mouse.sequenceOpen()) << c.what;
    stack().PopCommandMode();
  }
}

TEST_F(CommandModeTest, AZeroAnswerOrAnotherModeEndsTheSequence) {
  LogMode mode(&log, "m");
  stack().PushCommandMode(&mode);
  log.clear();
  mode.reply = 0;
  theViewportMouse().press(1, {1, 0});
  EXPECT_FALSE(theViewportMouse().sequenceOpen());
  mode.reply = 1;
  theViewportMouse().move(1, {2, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"m:1/0@1", "m:6/0@2"}));
  // A sequence left open when its mode goes does not carry over to the next mode.
  theViewportMouse().press(1, {3, 0});
  EXPECT_TRUE(theViewportMouse().sequenceOpen());
  LogMode next(&log, "n");
  stack().PushCommandMode(&next);
  log.clear();
  theViewportMouse().move(1, {4, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"n:6/0@4"}));
  stack().PopCommandMode();
  stack().PopCommandMode();
  // With no mode nothing hears the mouse.
  log.clear();
  theViewportMouse().press(1, {5, 0});
  theViewportMouse().release(1, {5, 0});
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(theViewportMouse().sequenceOpen());
}

}  // namespace
