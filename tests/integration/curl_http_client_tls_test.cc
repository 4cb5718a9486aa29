// The libcurl adapter's server-trust choices against a real TLS server on the
// loopback interface that presents a self-signed certificate.
#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "orvanta/config.h"
#include "platform/linux/curl_http_client.h"
#include "platform/testing/temporary_paths.h"
#include "support/server_thread.h"

namespace orvanta {
namespace {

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

std::string writeFile(const std::string& path, const char* text) {
  std::ofstream(path) << text;
  return path;
}

class CurlHttpClientTlsTest : public ::testing::Test {
 protected:
  CurlHttpClientTlsTest() {
    server_.Get("/ping", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("pong", "text/plain");
    });
    serving_.emplace(server_);
  }

  // The status of a GET of /ping through a client made for config.
  int pingStatus(const Config& config) {
    std::shared_ptr<HttpClient> client = makeCurlHttpClient(config);
    auto answer = std::make_shared<std::promise<HttpResponse>>();
    std::future<HttpResponse> future = answer->get_future();
    HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(serving_->port()) + "/ping";
    client->send(request, [answer](HttpResponse response) { answer->set_value(std::move(response)); });
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "no answer";
      client->stop();  // fails the request: its completion has run when stop returns
    }
    return future.get().status;
  }

  testing::TemporaryPaths files_;
  const std::string certificateFile_ = writeFile(files_.root() + "/cert.pem", kCertificate);
  httplib::SSLServer server_{certificateFile_.c_str(),
                             writeFile(files_.root() + "/key.pem", kPrivateKey).c_str()};
  std::optional<testing::ServerThread> serving_;
};

TEST_F(CurlHttpClientTlsTest, ServerTrustIsAcceptedAsPresentedByDefault) {
  EXPECT_EQ(pingStatus(Config{}), 200);
}

TEST_F(CurlHttpClientTlsTest, VerificationRejectsACertificateNoTrustedAuthoritySigned) {
  Config config;
  config.verifyServerCertificate = true;
  EXPECT_EQ(pingStatus(config), 0);
}

TEST_F(CurlHttpClientTlsTest, VerificationAcceptsACertificateFromTheGivenCaFile) {
  Config config;
  config.verifyServerCertificate = true;
  config.caFile = certificateFile_;
  EXPECT_EQ(pingStatus(config), 200);
}

}  // namespace
}  // namespace orvanta
