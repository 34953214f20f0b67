// The encrypted save files ("ss", "us", "pet"): unsealing under the shipped key layout and reading the
// plain text as the JSON object the stores take.
#include "fuzz/FuzzGame.h"

#include "game/online/Account.h"
#include "game/storage/EncryptedFile.h"

#include "engine/base/JsonRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepareGame();
    static const auto key = *game::EncryptedFile::parseKey("0123456789abcdef");
    auto plain = game::EncryptedFile::open(fuzz::bytes(data, size), key);
    // The unsealed bytes, and the input itself sealed and opened again: a round trip must give it back.
    auto sealed = game::EncryptedFile::seal(fuzz::text(data, size), key);
    auto back = game::EncryptedFile::open(sealed, key);
    if (!back || *back != fuzz::text(data, size))
        std::abort();
    for (const std::string* text : {plain ? &*plain : nullptr, &*back}) {
        if (!text)
            continue;
        nlohmann::json object = eng::readJson(*text);
        if (object.is_object()) {
            game::Account account;
            from_json(object, account);
        }
    }
    return 0;
}
