/*
 * Checks what is built into the application: the lookup and decompression of its embedded page,
 * the context that create_app_context fills in, and the thread helper that runs work on a stack of
 * a chosen size. Each test builds its own table or context, so they share no state and can run in
 * any order. Many expectations are literal copies of configured values, so a deliberate change to
 * the configuration has to be repeated here.
 */
#include "context/context.h"

#include <gtest/gtest.h>

#include <set>

#include "context/embedded.h"
#include "context/generated.h"
#include "test_support.h"

namespace {

TEST(AssetLookup, FallsBackToTheDocument) {
  // The contents do not matter: the arrays are separate objects, so the address of the returned
  // data tells which entry was chosen.
  static const unsigned char a[] = {1}, b[] = {2}, c[] = {3};
  // Besides an exact path, a request can match with ".html" added ("/about") or "/index.html"
  // added ("/docs"), and a missing leading slash makes no difference. Anything else gets the main
  // document instead of a failure, which lets a deep link open the page.
  const platform::EmbeddedAsset table[] = {
      {"/index.html", a}, {"/about.html", b}, {"/docs/index.html", c}};
  struct Case {
    const char* path;
    const unsigned char* want;
  } cases[] = {
      {"", a},
      {"/", a},
      {"index.html", a},
      {"/index.html", a},
      {"/about", b},
      {"about", b},
      {"/about.html", b},
      {"/docs", c},
      {"/missing", a},
      {"/deep/link/x", a},
      {"/INDEX.HTML", a},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    const platform::EmbeddedAsset* got = platform::find_asset(table, k.path);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->data.data(), k.want);
  }
  // With no entries there is nothing to fall back to, so the result is null and a caller has to
  // allow for it.
  EXPECT_EQ(platform::find_asset({}, "/index.html"), nullptr);
}

TEST(EmbeddedAssets, HoldTheAssembledPageCompressed) {
  // ASSERT rather than EXPECT, because entry 0 is read next.
  ASSERT_EQ(context::EMBEDDED_ASSETS.size(), 1u);
  const auto& entry = context::EMBEDDED_ASSETS[0];
  EXPECT_EQ(entry.path, "/index.html");
  auto page = platform::decompress_asset(entry);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page, test_support::slurp(NUBRIK_PAGE_FILE));
  // The tests' evaluators live only in the test build's copy of the page.
  EXPECT_EQ(page->find("__nubrikTestHook"), std::string::npos);
  EXPECT_EQ(page->find("GAME_SCOPES"), std::string::npos);
  // Counts all line feeds and those preceded by a carriage return. A single bare line feed makes
  // the counts differ: "a\r\nb\n" gives 2 and 1.
  size_t lf = 0, crlf = 0;
  for (size_t i = 0; i < page->size(); ++i) {
    if ((*page)[i] != '\n') continue;
    ++lf;
    crlf += i > 0 && (*page)[i - 1] == '\r';
  }
  EXPECT_GT(lf, 100u);
  EXPECT_EQ(crlf, lf) << "every line ends in CR LF";
  EXPECT_LT(entry.data.size(), page->size() / 2);
  // Half of the compressed data must be reported as a failure, not returned as a shortened page.
  platform::EmbeddedAsset corrupt{"/index.html", entry.data.subspan(0, entry.data.size() / 2)};
  EXPECT_FALSE(platform::decompress_asset(corrupt).has_value());
}

TEST(AppContext, CarriesTheConfiguredValues) {
  platform::Context c = context::create_app_context();
  EXPECT_EQ(c.product_name, "Nubrik");
  // The literal stands beside the build's macro on purpose: comparing with the macro alone would
  // accept any version. A version change must update this text and the numbers below.
  EXPECT_EQ(c.version, "1.8.0");
  EXPECT_EQ(c.version, NUBRIK_VERSION);
  auto v = context::context_version_number(c);
  EXPECT_EQ((std::vector<unsigned>{v.major, v.minor, v.patch}), (std::vector<unsigned>{1, 8, 0}));
  EXPECT_EQ(c.identifier, "com.orvane.zuvobin");
  EXPECT_STREQ(context::PACKAGE_NAME, "nubrik");
  EXPECT_STREQ(context::AUTHORS, "Kestrun");
  EXPECT_EQ(context::PACKAGING_ICONS,
            (std::vector<std::string>{"icons/icon.ico", "icons/32x32.png", "icons/128x128.png",
                                      "icons/128x128@2x.png"}));
  ASSERT_EQ(c.windows.size(), 1u);
  const auto& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Nubrik");
  EXPECT_EQ(w.width, 308);
  EXPECT_EQ(w.height, 460);
  EXPECT_FALSE(w.resizable);
  EXPECT_TRUE(w.transparent && w.visible && w.decorations && w.create_at_start);
  EXPECT_FALSE(w.always_on_top);
  EXPECT_EQ(c.init_scripts.size(), 3u);
  // The platform's scripts and code know no product name: the context brings them.
  EXPECT_EQ(c.bridge.scheme, "nubrik");
  EXPECT_EQ(c.bridge.host, "localhost");
  EXPECT_EQ(c.bridge.handler, "nubrik");
  EXPECT_EQ(c.bridge.event_global, "__NUBRIK_IPC__");
  EXPECT_EQ(c.test_variables.init_script, "NUBRIK_TEST_INIT_SCRIPT");
  EXPECT_EQ(c.test_variables.hardware_acceleration, "NUBRIK_HW_ACCEL");
  for (const std::string& script : c.init_scripts) {
    // A leftover "@BRIDGE_" would mean that a placeholder was not replaced with the context's
    // value.
    EXPECT_EQ(script.find("@BRIDGE_"), std::string::npos) << script.substr(0, 80);
    EXPECT_NE(script.find("'__NUBRIK__'"), std::string::npos) << script.substr(0, 80);
  }
  // The size check above does not stop the test, so the count is tested again before indexing.
  if (c.init_scripts.size() == 3u) {
    EXPECT_NE(c.init_scripts[0].find("'__NUBRIK_IPC__'"), std::string::npos);
    EXPECT_NE(c.init_scripts[0].find("HANDLER = 'nubrik'"), std::string::npos);
  }
  ASSERT_TRUE(c.default_icon.has_value());
  // RGBA takes four bytes a pixel, so a 32 x 32 icon needs 4096. The cast comes first so that the
  // whole product is computed as size_t.
  EXPECT_EQ(c.default_icon->rgba.size(),
            size_t(c.default_icon->width) * c.default_icon->height * 4);
}

TEST(AppContext, GrantsExactlyTheNinetyNineFrameworkCommandsToMain) {
  platform::Context c = context::create_app_context();
  std::set<std::string> names;
  for (const auto& p : c.permissions) {
    EXPECT_EQ(p.window, "main");
    names.insert(p.command);
  }
  // The list and the set must both have 99 entries; a command granted twice would shrink only the
  // set.
  EXPECT_EQ(c.permissions.size(), 99u);
  EXPECT_EQ(names.size(), 99u);
  for (const char* must :
       {"event.listen", "event.unlisten", "event.emit", "process.exit", "process.restart"})
    EXPECT_TRUE(names.count(must)) << must;
  for (const auto& n : names) {
    EXPECT_FALSE(n.starts_with("global_shortcut.")) << n;
    // These are prefixes, so "window.set_" rules out the whole family of setters, including one
    // added later.
    for (const char* change :
         {"window.hide", "window.show", "window.set_", "window.close", "webview.set_"})
      EXPECT_FALSE(n.starts_with(change)) << n;
  }
}

TEST(ContextThread, RunsWithItsOwnStack) {
  size_t used = 0;
  auto err = platform::run_on_thread("app-context", 8 * 1024 * 1024, [&] {
    // volatile keeps the writes from being optimised away, and touching both ends makes the thread
    // really reach across the 6 MiB, which fits in the 8 MiB requested.
    volatile char big[6 * 1024 * 1024];  // more than a default 2 MiB thread stack could hold
    big[0] = 1;
    big[sizeof big - 1] = 2;
    used = sizeof big;
  });
  EXPECT_FALSE(err.has_value());
  // The lambda sets used by reference, so this relies on run_on_thread returning only after the
  // body has finished.
  EXPECT_EQ(used, 6u * 1024 * 1024);
}

}  // namespace
