/*
 * Supplies the values shared with the server from one process-wide optional. current() fills it
 * with defaults() when it is empty, install() replaces it, and reset() empties it so that the next
 * current() builds the defaults again. Built-in fingerprints are kept as JSON texts: entry()
 * writes them and builtInFingerprints() parses them back.
 */
#include "store/security_settings.h"

#include "store/pinned_fingerprint.h"
#include "store/request_signing_key.h"

#include <optional>

namespace tavo {

namespace {
std::optional<SecuritySettings>& installed()
{
    static std::optional<SecuritySettings> s;
    return s;
}

QString entry(const char* fingerprint, const char* signature, bool signing)
{
    return PinnedFingerprint{QString::fromLatin1(fingerprint), QString::fromLatin1(signature), signing}.toJsonText();
}
} // namespace

SecuritySettings SecuritySettings::defaults()
{
    SecuritySettings s;
    s.apiDomain = QStringLiteral("api.tavoquant.cn");
    s.productionBaseUrl = QStringLiteral("https://api.tavoquant.cn/");
    s.developmentBaseUrl = QStringLiteral("http://127.0.0.1:8082/");
    s.signingKey = builtInSigningKey();
    s.verificationKeyHex = QStringLiteral("f9d13bd6b0222f20193c7623d24290740c07462b472dbc4472cb5aa59dca96ce");
    // The last argument of an entry is its signing flag: true for the first three, false for the
    // other three. Parsing keeps this order.
    s.builtInEntryTexts = {
        entry("ABE1BB3995683277869F8B6918350BEE437F41C9B8D1A537C2D098BB0ECADF71",
              "617eee9d18fe91f8b220ade26d39ac2eaa53fb9fee49db5a19890931d017e47e2fbd6e9276ccf817374fa79d19abd98c4d313c3822d0827be46b9a79975659f9",
              true),
        entry("D5133787A073C9569D8166A541A53F54BFAF8C08E0371FA0835A836D64D1DB3D",
              "887871e88f0e0b41a6a57181cdb52c16563f21f320330685481bba51defbced386ab6aaba70566322cc4b1191123d58ae76a6c3c3503a3453ec72da96be41e78",
              true),
        entry("E110063546FCED055CC7691855D5C235D0ECF63CE07E5E4B22588D361C8EDA7E",
              "51b6be1da9aeb913a924638304eebe5a2e8addb3d5d3c91c89104640d464f7994f27a9c1e60e3c9bb073cc9643e81003df23d91f6dd83302d2bda4422914e236",
              true),
        entry("4E6682FA2C52911E69EFA554E62E88BE08D350423A1D2B1974C2622BCC8FE74A",
              "0b56724a2d38886ea219e80d45999bdac3cf2aa01ea1f571f97d3a495e0a359da61e1abcf5e0bb1af11d3e2ac22a73f3331986b847feea5ec715dd103578307e",
              false),
        entry("25693B270B9D9D91439A9D62821F464171BF81E584F77058A1A55FB3F8586132",
              "9f763404cb779eb4ffb847d66517f491d05e2a335436af55f0d8f1584fbf2e5b9002cf7ae4332a2d0fc6d1be4c7f3bbd1ac3019b78f4dea08e72c2fe886664e2",
              false),
        entry("D1DCEC29B3E15E511E6FC0C736F837CB2ADE9BFE800665DD24B5E415E71DC66B",
              "91fd22cd602bf180a028df97fdb9056710893b497c99d1b19570eb9c469d0e19f537de147a46748930d31cf1fa4b7d774ed6b648c2d4bbc024fdfbacf9007dae",
              false),
    };
    return s;
}

// The reference points into the optional. A later install() changes what is seen through it, and
// reset() destroys the object, so do not hold it across either call.
const SecuritySettings& SecuritySettings::current()
{
    if (!installed())
        installed() = defaults();
    return *installed();
}

void SecuritySettings::install(const SecuritySettings& settings)
{
    // Replaces the whole set without merging: a field left empty in `settings` stays empty instead
    // of taking its default. Start from defaults() to change a single value.
    installed() = settings;
}

void SecuritySettings::reset()
{
    installed().reset();
}

QList<PinnedFingerprint> SecuritySettings::builtInFingerprints() const
{
    QList<PinnedFingerprint> out;
    for (const QString& text : builtInEntryTexts) {
        // A text that does not parse is skipped, so the result can be shorter than
        // builtInEntryTexts.
        if (auto fp = parsePinnedFingerprint(text))
            out << *fp;
    }
    return out;
}

} // namespace tavo
