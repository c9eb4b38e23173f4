#pragma once
// A self-signed TLS certificate for 127.0.0.1, made with openssl for a test's TLS server:
// cert.pem and key.pem in `dir`. False when openssl cannot make one (the test then skips).
#include <QProcess>
#include <QString>

inline bool makeTestCertificate(const QString& dir) {
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "1", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}
