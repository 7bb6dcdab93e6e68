#include <gtest/gtest.h>

#include <string>

#include "engine/storage/Sha256.h"

namespace {

// The published vectors, and the lengths on either side of the padding's block boundary: 55
// bytes still fit the length in their block, 56 and 64 need a second one.
TEST(Sha256Test, KnownDigestsAcrossThePaddingBoundaries) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::Sha256Hex(c.input), c.digest) << c.input.size() << " bytes";
  }
  // Bytes above 0x7F and zero bytes count as they are.
  EXPECT_NE(engine::Sha256Hex(std::string("\x00\xff", 2)), engine::Sha256Hex("\xff"));
}

}  // namespace
