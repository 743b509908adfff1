// The real SMTP peer of the e-mail tests: smtp_server.py beside this file,
// run with /usr/bin/python3 on a free loopback port, and the certificates it
// serves, made here with OpenSSL: a CA of our own and a server certificate
// for "localhost" and 127.0.0.1 signed by it.
//
// Start() fails with a clear message when the server cannot be started, for
// instance when python3-aiosmtpd (installed by scripts/bootstrap) is missing:
// the tests fail then, they do not skip.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <netinet/in.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace smtptest {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A CA and a server certificate signed by it, as PEM files in dir.
struct TestCertificates {
    std::string CaFile, CertFile, KeyFile;

    // Empty on success, else what failed.
    std::string Make(const std::string& dir) {
        CaFile = dir + "/ca.pem";
        CertFile = dir + "/server.pem";
        KeyFile = dir + "/server.key";
        EVP_PKEY* caKey = EVP_EC_gen("P-256");
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* ca = caKey ? Certificate(caKey, caKey, nullptr, "Test CA", true) : nullptr;
        X509* cert = (ca && key) ? Certificate(key, caKey, ca, "localhost", false) : nullptr;
        std::string error;
        if (!cert || !WritePem(CaFile, ca, nullptr) || !WritePem(CertFile, cert, nullptr) ||
            !WritePem(KeyFile, nullptr, key)) {
            error = "cannot make the test certificates";
        }
        X509_free(cert);
        X509_free(ca);
        EVP_PKEY_free(key);
        EVP_PKEY_free(caKey);
        return error;
    }

private:
    static bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext) {
            return false;
        }
        const bool ok = X509_add_ext(cert, ext, -1) == 1;
        X509_EXTENSION_free(ext);
        return ok;
    }

    static X509* Certificate(EVP_PKEY* key, EVP_PKEY* signer, X509* issuer, const char* cn,
                             bool isCa) {
        static long serial = 1;
        X509* x = X509_new();
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
        X509_set_pubkey(x, key);
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
        X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
        X509* iss = issuer ? issuer : x;
        bool ok = true;
        if (isCa) {
            ok = AddExtension(x, iss, NID_basic_constraints, "critical,CA:TRUE") &&
                 AddExtension(x, iss, NID_key_usage, "critical,keyCertSign,cRLSign") &&
                 AddExtension(x, iss, NID_subject_key_identifier, "hash");
        } else {
            ok = AddExtension(x, iss, NID_basic_constraints, "CA:FALSE") &&
                 AddExtension(x, iss, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
                 AddExtension(x, iss, NID_ext_key_usage, "serverAuth") &&
                 AddExtension(x, iss, NID_authority_key_identifier, "keyid");
        }
        if (!ok || X509_sign(x, signer, EVP_sha256()) == 0) {
            X509_free(x);
            return nullptr;
        }
        return x;
    }

    static bool WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f) {
            return false;
        }
        const bool ok =
            cert ? PEM_write_X509(f, cert) == 1
                 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        std::fclose(f);
        return ok;
    }
};

// One mail as the server unpacked it.
struct ReceivedMail {
    std::string Envelope, Login, From, To, Cc, Subject, Body;
    std::map<std::string, std::string> Files; // file name -> bytes
};

class SmtpTestServer {
public:
    SmtpTestServer() = default;
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;
    ~SmtpTestServer() { Stop(); }

    // mode: plain, starttls, tls, hang, drop, refuse (see smtp_server.py).
    // outdir receives the mails. Returns false with Error() on failure.
    bool Start(const std::string& mode, const std::string& outdir,
               const TestCertificates* certs = nullptr,
               const std::vector<std::string>& extra = {}) {
        outdir_ = outdir;
        const std::string script =
            std::string(PX_TESTSUPPORT_DIR) + "/mail/smtp_server.py";
        std::vector<std::string> args = {"/usr/bin/python3", script, "--mode", mode,
                                         "--outdir",         outdir};
        if (certs) {
            args.insert(args.end(), {"--cert", certs->CertFile, "--key", certs->KeyFile});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            error_ = "pipe failed";
            return false;
        }
        // Everything the child needs is made before the fork: other threads
        // may hold the allocator's lock, so the child only calls what is
        // safe after a fork.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        static const char failed[] = "ERROR: cannot run /usr/bin/python3\n";
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            execv(argv[0], argv.data());
            (void)!write(1, failed, sizeof failed - 1);
            _exit(127);
        }
        close(out[1]);
        std::string line;
        pollfd pfd{out[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            if (poll(&pfd, 1, 100) > 0) {
                char buf[512];
                const ssize_t n = read(out[0], buf, sizeof buf);
                if (n <= 0) {
                    break;
                }
                line.append(buf, static_cast<std::size_t>(n));
            }
        }
        close(out[0]);
        try {
            port_ = std::stoi(line);
        } catch (...) {
            port_ = 0;
        }
        if (port_ <= 0) {
            error_ = "the SMTP test server did not start: " +
                     (line.empty() ? std::string("no output") : line);
            Stop();
            return false;
        }
        return true;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    int Port() const { return port_; }
    const std::string& Error() const { return error_; }

    // Waits (polling in short steps) until count mails have arrived; returns
    // those that did.
    std::vector<ReceivedMail> WaitForMails(std::size_t count, int timeoutMs = 3000) const {
        namespace fs = std::filesystem;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            std::vector<ReceivedMail> mails;
            for (std::size_t i = 1;; ++i) {
                const fs::path dir = fs::path(outdir_) / ("mail-" + std::to_string(i));
                if (!fs::is_directory(dir)) {
                    break;
                }
                ReceivedMail m;
                m.Envelope = ReadAll(dir / "envelope");
                m.Login = ReadAll(dir / "login");
                m.From = ReadAll(dir / "from");
                m.To = ReadAll(dir / "to");
                m.Cc = ReadAll(dir / "cc");
                m.Subject = ReadAll(dir / "subject");
                m.Body = ReadAll(dir / "body");
                for (const auto& f : fs::directory_iterator(dir / "files")) {
                    m.Files[f.path().filename().string()] = ReadAll(f.path());
                }
                mails.push_back(std::move(m));
            }
            if (mails.size() >= count || std::chrono::steady_clock::now() >= deadline) {
                return mails;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    std::string outdir_;
    std::string error_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A loopback port on which nothing listens (connections are refused).
inline int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

} // namespace smtptest
