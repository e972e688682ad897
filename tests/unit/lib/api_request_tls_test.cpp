/*
 * Checks that an api_request to an HTTPS server with a self-signed certificate fails with the
 * host's TLS failure text instead of returning the body. A fresh key and certificate are written
 * to a per-process temp folder. An httplib SSL server using them serves on a free local port from
 * a second thread. The request goes through the test command runner. The server is then stopped,
 * its thread joined and the folder removed.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "command_runner.hpp"
#include "host_failure_texts.hpp"

namespace vintrel {
namespace {

// A throwaway key and self-signed certificate for localhost, made for this run only.
void write_self_signed(const std::string& cert_path, const std::string& key_path) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // Version numbers are zero-based, so 2 makes an X.509 v3 certificate.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago to an hour ahead, so the certificate's dates are good and only the
    // untrusted signer can fail the handshake.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer equal to subject, signed with its own key below, is what makes it self-signed.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());

    FILE* cert_file = std::fopen(cert_path.c_str(), "wb");
    PEM_write_X509(cert_file, cert);
    std::fclose(cert_file);
    FILE* key_file = std::fopen(key_path.c_str(), "wb");
    PEM_write_PrivateKey(key_file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(key_file);
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(ApiRequestTls, SelfSignedCertificateIsRejected) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("vintrel-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string cert = (folder / "cert.pem").string();
    const std::string key = (folder / "key.pem").string();
    write_self_signed(cert, key);

    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secret", "text/plain");
    });
    // Port 0 is not used; bind_to_any_port picks a free port on the loopback address and returns
    // it for the URL.
    const int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop(), so it runs on its own thread while this one sends the
    // request.
    std::thread serving([&server] { server.listen_after_bind(); });

    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/";
    const std::string text = test::failure_text(test::api_request(
        {{"method", "GET"}, {"url", url}, {"headers", nlohmann::json::object()}}));
    // The expected failure carries the requested URL as both url and effective_url.
    EXPECT_EQ(text, test::host_failure_text("TLS", {{"url", url}, {"effective_url", url}}));

    // stop() must come before join(), or the serving thread never returns and join waits forever.
    server.stop();
    serving.join();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vintrel
