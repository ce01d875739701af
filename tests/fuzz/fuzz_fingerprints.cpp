// Pinned fingerprints: the stored entry texts, the public key found in a certificate's DER bytes,
// and signature checks on any text.
#include "fuzz_support.h"
#include "net/certificate_pinning.h"
#include "store/pinned_fingerprint.h"

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray raw = fuzz::bytes(data, size);
    if (auto entry = parsePinnedFingerprint(QString::fromUtf8(raw))) {
        (void)entry->toMap();
        (void)verifyFingerprintSignature(entry->fingerprint, entry->signature);
    }
    (void)extractPublicKeyInfo(raw);
    const qsizetype half = raw.size() / 2;
    (void)verifyFingerprintSignature(QString::fromUtf8(raw.left(half)), QString::fromUtf8(raw.mid(half)));
    return 0;
}
