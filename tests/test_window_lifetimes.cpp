// What lives how long: the hint route ends with the window, wrappers are
// never copied, and a programming error is no user's failure box.

#include "ui/Layout.h"
#include "ui/SDIMain.h"
#include "widgets/Application.h"
#include "widgets/Controls.h"
#include "widgets/Form.h"
#include "widgets/Menus.h"
#include "widgets/Process.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Checked while compiling, so a class that becomes copyable again breaks the build and not a test
// run.
static_assert(!std::is_copy_constructible_v<widgets::TControl> && !std::is_copy_assignable_v<widgets::TControl>);
static_assert(!std::is_copy_constructible_v<widgets::TMenuItem> && !std::is_copy_assignable_v<widgets::TMenuItem>);
static_assert(!std::is_copy_constructible_v<widgets::TForm> && !std::is_copy_assignable_v<widgets::TForm>);

class HintRoute : public ::testing::Test {
 protected:
  void SetUp() override { widgets::SetExecutablePath(NUMORIA_SOURCE_DIR "/docs/numoria"); }
  void TearDown() override {
    // The path and the hint are set outside any form and outlive it, so both are put back for the
    // next test.
    widgets::SetExecutablePath({});
    widgets::Application().SetHint("");
  }
};

TEST_F(HintRoute, EndsWithTheWindow) {
  {
    // The inner scope destroys the form before the route is asked about again below.
    TSDIAppForm form;
    form.FormCreate(&form);
    widgets::Application().SetHint("short|while the window lives");
    EXPECT_EQ(form.StatusBar->SimpleText(), "while the window lives");
    EXPECT_TRUE(widgets::Application().HintRouted());
  }
  EXPECT_FALSE(widgets::Application().HintRouted());
  widgets::Application().SetHint("after the window has gone");  // reaches nothing
}

TEST_F(HintRoute, AnOlderWindowGoingLeavesTheNewerRoute) {
  // Held by pointer so that it can be destroyed first, while the newer form on the stack lives on.
  // FormCreate of the newer form ran last, so the route must still lead there.
  auto older = std::make_unique<TSDIAppForm>();
  older->FormCreate(older.get());
  TSDIAppForm newer;
  newer.FormCreate(&newer);
  older.reset();
  widgets::Application().SetHint("|still routed");
  EXPECT_EQ(newer.StatusBar->SimpleText(), "still routed");
}

TEST(HandlerWrapperDeathTest, AProgrammingErrorIsReportedAsSuchAndAborts) {
  // In this style the child process runs the test binary afresh instead of going on from a bare
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(widgets::Application().Invoke([] { layout::Control("NoSuchControl"); }),
               "internal error: no layout for control NoSuchControl");
}

}  // namespace
