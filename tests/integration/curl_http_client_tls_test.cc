// The libcurl adapter's server-trust choices against a real TLS server on the
// loopback interface that presents a self-signed certificate.
#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "orvanta/config.h"
#include "platform/linux/curl_http_client.h"
#include "platform/testing/temporary_paths.h"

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

// The status of a GET through a client made for config; 0 when the connection failed.
int getStatus(const std::string& url, const Config& config) {
  std::shared_ptr<HttpClient> client = makeCurlHttpClient(config);
  auto answer = std::make_shared<std::promise<HttpResponse>>();
  std::future<HttpResponse> future = answer->get_future();
  HttpRequest request;
  request.url = url;
  client->send(request, [answer](HttpResponse response) { answer->set_value(std::move(response)); });
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "no answer";
    client->stop();  // fails the request: its completion has run when stop returns
  }
  return future.get().status;
}

TEST(CurlHttpClientTlsTest, ServerCertificateIsVerifiedOnlyWhenConfiguredAndAgainstTheGivenCaFile) {
  testing::TemporaryPaths files;
  const std::string certificate = writeFile(files.root() + "/cert.pem", kCertificate);
  httplib::SSLServer server(certificate.c_str(), writeFile(files.root() + "/key.pem", kPrivateKey).c_str());
  server.Get("/ping", [](const httplib::Request&, httplib::Response& response) { response.set_content("pong", "text/plain"); });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();  // stop() only ends a running server
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/ping";

  Config verifying;
  verifying.verifyServerCertificate = true;
  Config trustingTheCa = verifying;
  trustingTheCa.caFile = certificate;
  EXPECT_EQ(getStatus(url, Config{}), 200) << "accepted as presented by default";
  EXPECT_EQ(getStatus(url, verifying), 0) << "no trusted authority signed it";
  EXPECT_EQ(getStatus(url, trustingTheCa), 200);

  server.stop();
  serving.join();
}

}  // namespace
}  // namespace orvanta
