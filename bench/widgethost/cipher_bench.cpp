// The SEED text cipher beside OpenSSL: SEED in electronic code book over 1 MiB (goal: at least 0.6 of OpenSSL's
// throughput, a time ratio of at most 1/0.6), and Base64 encoding and decoding of 1 MiB beside EVP_EncodeBlock and
// EVP_DecodeBlock (goal: at least 0.5, a ratio of at most 2).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base64_codec.h"
#include "bench_pairs.h"
#include "seed_cipher.h"

namespace {

// 1 MiB is 1,048,576 bytes. That is 65,536 SEED blocks of 16 bytes, so the ECB runs cover whole
// blocks with nothing left to pad.
constexpr size_t kSize = 1 << 20;
// The 16-byte key is shared by both SEED runs, so both do the same work.
const uint8_t kKey[16] = {'t', 'a', '$', 'm', 'u', '$', 'k', 'r', 'o', 'n', 'b', 'e', 'l', 'f', 'i', 'x'};

// Made once with a xorshift32 generator (shifts 13, 17, 5) from a fixed seed, keeping the low byte
// of each step. Every run and every side reads the same bytes.
const std::vector<uint8_t>& data() {
  static const std::vector<uint8_t> d = [] {
    std::vector<uint8_t> v(kSize);
    uint32_t x = 2463534242u;
    for (uint8_t& b : v) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      b = uint8_t(x);
    }
    return v;
  }();
  return d;
}

void BM_SeedEcb(benchmark::State& state) {
  SeedCipher* cipher = new SeedCipher(kKey);
  const std::vector<uint8_t>& in = data();
  std::vector<uint8_t> out(kSize);
  for (auto _ : state) {
    // 65,536 calls to encryptBlock per iteration, one per 16-byte block.
    for (size_t i = 0; i < kSize; i += 16) cipher->encryptBlock(in.data() + i, out.data() + i);
    benchmark::DoNotOptimize(out.data());
  }
  delete cipher;
  // Setting the bytes processed makes the report a throughput, compared with OpenSSL's over the
  // same 1 MiB.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_OpensslSeedEcb(benchmark::State& state) {
  // SEED sits in OpenSSL's legacy provider. Loading a provider explicitly stops the default one
  // from loading on its own, so it is loaded too. The static locals load both once per process.
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
  EVP_CIPHER* seed = EVP_CIPHER_fetch(nullptr, "SEED-ECB", nullptr);
  if (!legacy || !base || !seed) {
    state.SkipWithError("no SEED in OpenSSL");
    return;
  }
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, seed, nullptr, kKey, nullptr);
  // With padding off, EncryptUpdate over 1 MiB writes exactly kSize bytes. The 16 spare bytes in
  // out cover a block's slack.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  const std::vector<uint8_t>& in = data();
  std::vector<uint8_t> out(kSize + 16);
  for (auto _ : state) {
    int n = 0;
    // One call encrypts the whole buffer. The context is reused across iterations, which ECB
    // permits since no block depends on another.
    EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), int(kSize));
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(seed);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_Base64Encode(benchmark::State& state) {
  Base64Codec codec;
  for (auto _ : state) {
    char* text = nullptr;
    codec.encode(data().data(), int(kSize), &text);
    benchmark::DoNotOptimize(text);
    // The result is freed each iteration, so the codec's allocation is timed along with the
    // encoding.
    jepFree(text);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_OpensslEncodeBlock(benchmark::State& state) {
  for (auto _ : state) {
    // Allocated per run as the codec's result is.
    std::vector<unsigned char> text((kSize + 2) / 3 * 4 + 1);
    EVP_EncodeBlock(text.data(), data().data(), int(kSize));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

// The Base64 text is made once for both decoders. EVP_EncodeBlock ends it with a NUL, so size
// minus 1 is the text length of 1,398,104.
const std::vector<unsigned char>& encoded() {
  static const std::vector<unsigned char> e = [] {
    std::vector<unsigned char> t((kSize + 2) / 3 * 4 + 1);
    EVP_EncodeBlock(t.data(), data().data(), int(kSize));
    return t;
  }();
  return e;
}

void BM_Base64Decode(benchmark::State& state) {
  Base64Codec codec;
  const char* text = reinterpret_cast<const char*>(encoded().data());
  int length = int(encoded().size() - 1);
  for (auto _ : state) {
    unsigned char* bytes = nullptr;
    codec.decode(text, length, &bytes);
    benchmark::DoNotOptimize(bytes);
    jepFree(bytes);
  }
  // Every Base64 run counts kSize raw bytes, so encoding and decoding throughputs share one unit
  // with OpenSSL's.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_OpensslDecodeBlock(benchmark::State& state) {
  int length = int(encoded().size() - 1);
  for (auto _ : state) {
    // Sized to the text length, which is more than the three bytes per four characters that
    // EVP_DecodeBlock writes.
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    EVP_DecodeBlock(bytes.data(), encoded().data(), length);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

BENCHMARK(BM_SeedEcb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpensslSeedEcb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpensslEncodeBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpensslDecodeBlock)->Unit(benchmark::kMillisecond);
// Time ratios: 1/0.6, about 1.67, for SEED; 2 for each Base64 direction.
VARN_BENCH_PAIR("BM_SeedEcb", "BM_OpensslSeedEcb", 1 / 0.6);
VARN_BENCH_PAIR("BM_Base64Encode", "BM_OpensslEncodeBlock", 1 / 0.5);
VARN_BENCH_PAIR("BM_Base64Decode", "BM_OpensslDecodeBlock", 1 / 0.5);

}  // namespace
