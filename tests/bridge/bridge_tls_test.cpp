// SPDX-License-Identifier: Apache-2.0
// The bridge over TLS with client certificates: throw-away keys made with openssl for each run, a
// mosquitto that demands a certificate on its TLS listener (and a plain one for the test's reader).
#include "bridgetestsupport.h"
#include "sim/simchildprocess.h"

#include <gtest/gtest.h>

namespace {

using namespace hue3::bridgetest;

// The broker runs two listeners: the bridge dials the TLS one at broker.port, and a test's
// Subscriber watches through plainPort, where it needs no certificate. SetUp makes the keys before
// it starts mosquitto, whose configuration names them by full path. Each test then has config()
// place the bridge's own copies.
class BridgeTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(makeCa("ca"));
        ASSERT_TRUE(makeCa("other-ca")); // a CA that signed nothing the broker has
        // The broker is reached over loopback, so its certificate names that address and localhost
        // for a client that compares the host it dialled.
        ASSERT_TRUE(makeSigned("server", "ca", "subjectAltName=IP:127.0.0.1,DNS:localhost"));
        ASSERT_TRUE(makeSigned("client", "ca", "extendedKeyUsage=clientAuth"));
        plainPort = FreePort();
        // mosquitto applies these options to the listener last named. The certificate lines must
        // therefore come before the listener line; after it they would land on the plain port.
        ASSERT_TRUE(broker.start("cafile " + path("ca.crt") + "\ncertfile " + path("server.crt") +
                                 "\nkeyfile " + path("server.key") + "\nrequire_certificate true\n" +
                                 "listener " + QByteArray::number(plainPort) + " 127.0.0.1\n"))
            << "mosquitto did not start";
        ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0"}));
    }

    QByteArray path(const QString& name) const { return dir.filePath(name).toUtf8(); }

    // Runs in the temporary folder, so the file names in args can be bare. A program that cannot
    // start, takes over 20 s or exits non-zero gives false, with its merged output in the failure.
    bool openssl(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("openssl", args);
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            ADD_FAILURE() << "openssl " << args.join(' ').toStdString() << ": " << p.readAll().toStdString();
            return false;
        }
        return true;
    }
    bool makeCa(const QString& name) {
        return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", name + ".key", "-out", name + ".crt", "-days", "2", "-subj",
                        "/CN=hue3 test " + name});
    }
    // The extension goes in at the signing step, through -extfile, and not in the request. The
    // CA's key and certificate must already exist in the folder.
    bool makeSigned(const QString& name, const QString& ca, const QString& extension) {
        WriteFile(dir.filePath(name + ".ext"), extension.toUtf8() + "\n");
        return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=hue3 test " + name}) &&
               openssl({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".crt", "-CAkey", ca + ".key",
                        "-CAcreateserial", "-out", name + ".crt", "-days", "2", "-extfile", name + ".ext"});
    }
    // The bridge's configuration with these TLS files (relative to the configuration's folder, so
    // copied there).
    QByteArray config(BridgeProcess& bridge, const QByteArray& id, const QString& ca) {
        // The ca argument decides only whom the bridge trusts: with "other-ca" its client
        // certificate is still one the broker accepts, so the refusal can only be the bridge's. As
        // an argument of bridge.start() this runs before the process does, so the files are there
        // in time.
        for (const QString& f : {ca + ".crt", QString("client.crt"), QString("client.key")})
            QFile::copy(dir.filePath(f), bridge.dir() + "/" + f);
        return MqttSection(broker.port, id,
                           "tls_ca = " + ca.toUtf8() +
                               ".crt\ntls_cert = client.crt\ntls_key = client.key\n") +
               SensorSection("a", sim.ports[0]);
    }

    QTemporaryDir dir;
    MosquittoBroker broker;
    int plainPort = 0;
    SimChildProcess sim;
};

TEST_F(BridgeTlsTest, withTheRightCaAndACertificateTheBridgeConnectsAndPublishes) {
    // Subscribed before the bridge starts, since the check at the end expects the very first
    // frame.
    Subscriber sub(plainPort, "hue3/#");
    ASSERT_TRUE(sub.waitSubscribed());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(config(bridge, "tls1", "ca")));
    ASSERT_TRUE(WaitUntil([&] { return sub.seqs("hue3/a/frame").size() >= 20; }, 15))
        << bridge.log().toStdString();
    EXPECT_EQ(sub.messages("hue3/bridge/tls1/state").back().payload, "online");
    ASSERT_EQ(bridge.terminate(), 0) << bridge.log().toStdString();
    EXPECT_TRUE(bridge.log().contains("connected as tls1")) << bridge.log().toStdString();
    // Read after the bridge has ended, so frames sent during shutdown count too. Numbers run from
    // 1 without a gap: index 4 must hold 5, and a lost or doubled frame shows at its index.
    const auto seqs = sub.seqs("hue3/a/frame");
    for (std::size_t i = 0; i < seqs.size(); ++i)
        ASSERT_EQ(seqs[i], static_cast<qint64>(i) + 1);
}

TEST_F(BridgeTlsTest, aBrokerCertificateFromAnotherCaIsRefusedOnceInTheLogAndRetried) {
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start(config(bridge, "tls2", "other-ca")));
    const QString logFile = broker.dir() + "/mosquitto.log";
    // Reads the whole broker log again on each poll; a log that cannot be opened counts as no
    // attempts. This test opens no Subscriber, whose connection would be counted as well.
    const auto attempts = [&] {
        QFile f(logFile);
        f.open(QIODevice::ReadOnly);
        return f.readAll().count("New connection from 127.0.0.1");
    };
    // Tries 0.25, 0.5, 1 and 2 s apart: four or more within some 5 s.
    EXPECT_TRUE(WaitUntil([&] { return attempts() >= 4; }, 8)) << attempts() << " attempts";
    ASSERT_TRUE(bridge.running()) << bridge.log().toStdString();
    const QString log = bridge.log();
    // At least four attempts have failed the same way by now, so a count of 1 shows that repeats
    // are not logged again.
    EXPECT_EQ(log.count("certificate verify failed"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("tls_ca")) << log.toStdString(); // names what to look at
    EXPECT_FALSE(log.contains("connected as")) << log.toStdString();
    // The sensor is polled all the same.
    EXPECT_TRUE(log.contains("sensor a (127.0.0.1:" + QString::number(sim.ports[0]) + "): online"));
    EXPECT_EQ(bridge.terminate(), 0);
}

} // namespace
