#include "core/web/origin_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantle {
namespace {

TEST(OriginPolicy, origins_are_scheme_host_and_port_or_nothing) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"vantle://app/index.html", "vantle://app"},
      {"VANTLE://APP/#/records", "vantle://app"},
      {"http://localhost:1422/", "http://localhost:1422"},
      {"http://localhost:1422", "http://localhost:1422"},
      {"https://example.org:8443/a?b#c", "https://example.org:8443"},
      {"http://localhost:1422@evil.test/", std::nullopt},
      {"data:text/html,<p>x</p>", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"about:blank", std::nullopt},
      {"blob:vantle://app/1234", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"", std::nullopt},
      {"//app/x", std::nullopt},
  };
  for (const auto& [uri, origin] : cases) EXPECT_EQ(origin_of(uri), origin) << uri;
}

TEST(OriginPolicy, only_the_main_frame_of_the_app_page_reaches_the_bridge) {
  struct Case {
    const char* uri;
    FrameKind frame;
    bool dev_server;
    bool allowed;
  };
  const Case cases[] = {
      {"vantle://app/index.html", FrameKind::kMain, false, true},
      {"vantle://app/index.html", FrameKind::kMain, true, true},
      {"vantle://app/index.html", FrameKind::kSub, false, false},
      {"http://localhost:1422/", FrameKind::kMain, true, true},
      {"http://localhost:1422/", FrameKind::kMain, false, false},  // the dev origin without --dev
      {"http://localhost:1422/", FrameKind::kSub, true, false},
      {"http://127.0.0.1:1422/", FrameKind::kMain, true, false},
      {"http://localhost:14220/", FrameKind::kMain, true, false},
      {"https://localhost:1422/", FrameKind::kMain, true, false},
      {"vantle://app.evil/index.html", FrameKind::kMain, false, false},
      {"vantle://bytes/x", FrameKind::kMain, false, false},
      {"http://127.0.0.1:8787/page.html", FrameKind::kMain, false, false},
      {"file:///home/u/page.html", FrameKind::kMain, false, false},
      {"data:text/html,<script>invoke()</script>", FrameKind::kMain, false, false},
      {"about:blank", FrameKind::kMain, false, false},
      {"about:srcdoc", FrameKind::kSub, false, false},
      {"", FrameKind::kMain, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(may_use_bridge(c.uri, c.frame, c.dev_server), c.allowed)
        << c.uri << (c.frame == FrameKind::kSub ? " (sub-frame)" : "") << (c.dev_server ? " --dev" : "");
}

TEST(OriginPolicy, the_gate_refuses_other_pages_and_logs_each_origin_once) {
  std::vector<std::string> log;
  BridgeGate gate(false, [&](const std::string& line) { log.push_back(line); });
  const std::pair<const char*, FrameKind> refused[] = {
      {"http://127.0.0.1:9000/a.html", FrameKind::kMain},
      {"http://127.0.0.1:9000/b.html", FrameKind::kMain},
      {"vantle://app/index.html", FrameKind::kSub},
      {"data:text/html,x", FrameKind::kMain},
      {"DATA:text/plain,y", FrameKind::kMain},
      {"http://127.0.0.1:9000/a.html", FrameKind::kSub},
  };
  for (const auto& [uri, frame] : refused) {
    auto admitted = gate.admit(uri, frame);
    ASSERT_FALSE(admitted.ok()) << uri;
    EXPECT_EQ(admitted.error().message(), "Command not allowed from this page");
  }
  EXPECT_TRUE(gate.admit("vantle://app/index.html", FrameKind::kMain).ok());
  EXPECT_EQ(log, (std::vector<std::string>{"Command not allowed from this page: http://127.0.0.1:9000",
                                           "Command not allowed from this page: vantle://app",
                                           "Command not allowed from this page: data:"}));
}

TEST(OriginPolicy, the_main_frame_stays_on_the_app_and_clicked_web_links_open_outside) {
  using enum NavigationVerdict;
  struct Case {
    const char* uri;
    bool clicked;
    bool dev_server;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      {"vantle://app/index.html", false, false, kAllow},
      {"vantle://app/index.html#/x", true, false, kAllow},
      {"http://localhost:1422/", false, true, kAllow},
      {"http://localhost:1422/", false, false, kRefuse},
      {"http://localhost:1422/", true, false, kOpenExternally},
      {"http://127.0.0.1:9000/attack.html", true, false, kOpenExternally},
      {"https://example.org/", true, false, kOpenExternally},
      {"https://example.org/", false, false, kRefuse},  // location, forms, redirects
      {"data:text/html,<p>x</p>", false, false, kRefuse},
      {"data:text/html,<p>x</p>", true, false, kRefuse},
      {"javascript:alert(1)", true, false, kRefuse},
      {"file:///etc/passwd", true, false, kRefuse},
      {"mailto:a@b.test", true, false, kRefuse},
      {"about:blank", false, false, kRefuse},
      {"ftp://files.test/x", true, false, kRefuse},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decide_navigation(c.uri, c.clicked, c.dev_server), c.verdict)
        << c.uri << (c.clicked ? " clicked" : "") << (c.dev_server ? " --dev" : "");
}

}  // namespace
}  // namespace vantle
