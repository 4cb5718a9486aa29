// The libcurl adapter against a real server on the loopback interface: how
// requests end when no answer comes. What goes out on the wire, and that a
// burst shares one connection, is pinned by tracking_wire_test.
#include "platform/linux/curl_http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orvanta/config.h"
#include "orvanta/testing/temporary_paths.h"
#include "support/log_lines.h"
#include "support/loopback_server.h"

namespace orvanta {
namespace {

using testing::CapturedRequest;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ScriptedAnswer;

// The answers to a numbered set of requests, and how often each completion
// ran. Read them once the completions have run.
struct Answers {
  explicit Answers(size_t count) : calls(count, 0), responses(count) {}

  HttpClient::Completion completionFor(size_t slot) {
    return [this, slot](HttpResponse response) {
      // Notified under the lock: the waiter may destroy this object as soon
      // as it sees the answer.
      std::lock_guard lock(mutex);
      ++calls[slot];
      responses[slot] = std::move(response);
      arrived.notify_all();
    };
  }
  // Guards against hanging; not a measurement.
  bool waitForAll() {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(30),
                            [&] { return std::ranges::count(calls, 0) == 0; });
  }

  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<int> calls;
  std::vector<HttpResponse> responses;
};

// A POST with the headers the library's request layer gives one.
HttpRequest post(std::string url, std::string body, double timeoutSeconds = 60) {
  HttpHeaders headers{{"Content-Length", std::to_string(body.size())}, {"User-Agent", ""}};
  return {"POST", std::move(url), std::move(headers), std::move(body), timeoutSeconds};
}

void expectTransportFailure(const HttpResponse& response) {
  EXPECT_EQ(response.status, 0);
  EXPECT_EQ(response.body, std::nullopt);
  EXPECT_NE(response.error, "");
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Answers to /slow are held back until the server's end, those to /late
    // come a moment after the request.
    server_.setResponder([](const CapturedRequest& request) {
      return ScriptedAnswer{.stall = request.target == "/slow",
                            .delay = std::chrono::milliseconds(request.target == "/late" ? 200 : 0)};
    });
  }

  testing::LoopbackServer server_;
  CurlHttpClient client_;
};

TEST_F(CurlHttpClientTest, RefusedConnectionIsLoggedWithTheReasonButWithoutPersonalData) {
  testing::LogLines log;
  Answers answers(1);
  client_.send(post("http://127.0.0.1:1/track/login?email=someone%40example.org", "pw=secret-body"),
               answers.completionFor(0));
  ASSERT_TRUE(answers.waitForAll());

  expectTransportFailure(answers.responses[0]);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines().front(),
              AllOf(HasSubstr("/track/login"), HasSubstr(answers.responses[0].error),
                    Not(HasSubstr("someone")), Not(HasSubstr("secret-body"))));
}

TEST_F(CurlHttpClientTest, TimeoutFailsTheStalledRequestButNotOneWaitingForTheConnection) {
  Answers answers(2);
  client_.send(post(server_.url("/slow"), "a=1", 2), answers.completionFor(0));
  ASSERT_TRUE(server_.waitForRequests(1));
  // Its limit is shorter than its wait for the one connection, which must not
  // count against it.
  client_.send(post(server_.url("/fast"), "a=2", 1), answers.completionFor(1));
  ASSERT_TRUE(answers.waitForAll());

  expectTransportFailure(answers.responses[0]);
  EXPECT_EQ(answers.responses[1].status, 200) << answers.responses[1].error;
}

TEST_F(CurlHttpClientTest, StopFailsEveryQueuedAndInFlightRequestExactlyOnceBeforeReturning) {
  constexpr size_t kCount = 5;
  Answers answers(kCount);
  client_.send(post(server_.url("/slow"), "first"), answers.completionFor(0));
  ASSERT_TRUE(server_.waitForRequests(1));
  for (size_t i = 1; i < kCount; ++i) {
    client_.send(post(server_.url("/slow"), "more"), answers.completionFor(i));
  }

  client_.stop();

  EXPECT_EQ(answers.calls, std::vector<int>(kCount, 1));
  for (size_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    expectTransportFailure(answers.responses[i]);
  }
  // After stop, a request fails at once; stopping again changes nothing.
  Answers late(1);
  client_.send(post(server_.url("/fast"), "late"), late.completionFor(0));
  EXPECT_EQ(late.calls, std::vector<int>{1});
  expectTransportFailure(late.responses[0]);
  client_.stop();
  EXPECT_EQ(answers.calls, std::vector<int>(kCount, 1));
  EXPECT_EQ(late.calls, std::vector<int>{1});
}

// The grace is far longer than the answer takes: drain returns with it.
TEST_F(CurlHttpClientTest, DrainWaitsForTheAnswerInFlightAndRefusesWhatIsSentMeanwhile) {
  Answers answers(2);
  client_.send(post(server_.url("/late"), "a=1"), [&](HttpResponse response) {
    client_.send(post(server_.url("/fast"), "from the completion"), answers.completionFor(1));
    answers.completionFor(0)(std::move(response));
  });

  client_.drain(30);

  EXPECT_EQ(answers.calls, (std::vector<int>{1, 1}));
  EXPECT_EQ(answers.responses[0].status, 200) << answers.responses[0].error;
  expectTransportFailure(answers.responses[1]);
  EXPECT_EQ(server_.requests().size(), 1u);
}

// Self-signed for IP 127.0.0.1 (it is its own CA), valid 2000 to 2100.
constexpr const char* kCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBajCCARCgAwIBAgIBATAKBggqhkjOPQQDAjAbMRkwFwYDVQQDDBBvcnZhbnRh
LWxvb3BiYWNrMCAXDTAwMDEwMTAwMDAwMFoYDzIxMDAwMTAxMDAwMDAwWjAbMRkw
FwYDVQQDDBBvcnZhbnRhLWxvb3BiYWNrMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcD
QgAEWyT3WMUij0GprbOY20/ZTc38l8AiX3mHD8J3D3gGF4R3kdk/Jgj/bp+49+lx
37gMOHAn7bRH1lmRufsdiW+4nqNDMEEwDwYDVR0TAQH/BAUwAwEB/zAPBgNVHREE
CDAGhwR/AAABMB0GA1UdDgQWBBR/y84ok2QRkC5vdzoa5j8MhfLYdDAKBggqhkjO
PQQDAgNIADBFAiEA7I2wLLfn/8K94kgMl7MZJ1LS9T7wJHff2jDIN50y5rgCIAEM
p/MQLfrJtGUvD5DXETImXunZGjIvgjBkNtuARxtK
-----END CERTIFICATE-----
)";
constexpr const char* kPrivateKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg3rT7nOZcIyOigZYG
eiOJQ8yL/C2IpOLFE7dwCW1sFLuhRANCAARbJPdYxSKPQamts5jbT9lNzfyXwCJf
eYcPwncPeAYXhHeR2T8mCP9un7j36XHfuAw4cCfttEfWWZG5+x2Jb7ie
-----END PRIVATE KEY-----
)";

// A host that drops its last reference from a completion must not deadlock
// the network thread on joining itself.
TEST(CurlHttpClient, ClientReleasedFromWithinItsOwnCompletionShutsDownCleanly) {
  testing::LoopbackServer server;
  auto client = std::make_shared<CurlHttpClient>();
  std::shared_ptr<CurlHttpClient> lastOwner = client;
  Answers answers(1);
  client->send(post(server.url("/ping"), "a=1"),
               [&lastOwner, done = answers.completionFor(0)](HttpResponse response) {
                 lastOwner.reset();  // destroys the client on its own network thread
                 done(std::move(response));
               });
  client.reset();
  ASSERT_TRUE(answers.waitForAll());
  EXPECT_EQ(answers.responses[0].status, 200);
}

TEST(CurlHttpClientTls, ServerCertificateIsVerifiedOnlyWhenConfiguredAndAgainstTheGivenCaFile) {
  testing::TemporaryPaths files;
  const std::string certificate = files.root() + "/cert.pem";
  const std::string key = files.root() + "/key.pem";
  std::ofstream(certificate) << kCertificate;
  std::ofstream(key) << kPrivateKey;
  httplib::SSLServer server(certificate.c_str(), key.c_str());
  server.Post("/ping", [](const httplib::Request&, httplib::Response&) {});  // answers 200
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();  // stop() only ends a running server

  // By default the certificate is accepted as presented; verified, it fails
  // until the CA file that signed it is given.
  Config verifying;
  verifying.verifyServerCertificate = true;
  Config trustingTheCa = verifying;
  trustingTheCa.caFile = certificate;
  const std::vector<Config> configs{Config{}, verifying, trustingTheCa};
  Answers answers(configs.size());
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/ping";
  std::vector<std::shared_ptr<HttpClient>> clients;
  for (size_t i = 0; i < configs.size(); ++i) {
    clients.push_back(makeCurlHttpClient(configs[i]));
    clients.back()->send(post(url, "a=1"), answers.completionFor(i));
  }
  EXPECT_TRUE(answers.waitForAll());
  clients.clear();  // their completions have all run now
  std::vector<int> statuses;
  for (const HttpResponse& response : answers.responses) statuses.push_back(response.status);
  EXPECT_EQ(statuses, (std::vector<int>{200, 0, 200}));

  server.stop();
  serving.join();
}

}  // namespace
}  // namespace orvanta
