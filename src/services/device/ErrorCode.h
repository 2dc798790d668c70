#pragma once
// Reasons a content download or a game start can fail, as a code and a text.
// Both tables are read-only. The texts are reported as they stand, trailing
// spaces and spelling included.
#include <cstdint>
#include <string>

namespace Tamsel::Constant {

class ErrorCode {
public:
    ErrorCode() = delete;

    static constexpr std::int32_t GAME_DOWNLOAD_COMMONERROR = 400;
    static constexpr std::int32_t GAME_DOWNLOAD_ADRESSABLE_LABELING_FAILURE = 401;
    static constexpr std::int32_t GAME_DOWNLOAD_ADRESSABLE_NO_KEY = 402;
    static constexpr std::int32_t GAME_DOWNLOAD_ADRESSABLE_CATALOG = 403;
    static constexpr std::int32_t GAME_DOWNLOAD_ADRESSABLE_BUNDLE = 404;
    // GAME_FRAMEWORK_COMMON has a message but no code.
    static constexpr std::int32_t GAME_FRAMEWORK_RESOURCE_NOT_FOUND = 300;
    /// The one code that is a text.
    inline static const std::string GAME_WORKINGGAME_COMMON = "GAMECODE";
    static constexpr std::int32_t GAME_WRAPPER_NOGAME = 100;
    static constexpr std::int32_t GAME_WRAPPER_JSON_PARSING_FAILURE = 101;
};

class ErrorMessage {
public:
    ErrorMessage() = delete;

    inline static const std::string GAME_DOWNLOAD_COMMONERROR = "Adressable commonError ";
    inline static const std::string GAME_DOWNLOAD_ADRESSABLE_LABELING_FAILURE = "Adressable labelng failure";
    inline static const std::string GAME_DOWNLOAD_ADRESSABLE_NO_KEY = "There is no adressable key";
    inline static const std::string GAME_DOWNLOAD_ADRESSABLE_CATALOG = "Adressable catalog error ";
    inline static const std::string GAME_DOWNLOAD_ADRESSABLE_BUNDLE = "Adressable bundle error ";
    inline static const std::string GAME_FRAMEWORK_COMMON = "GAMECODE";
    inline static const std::string GAME_FRAMEWORK_RESOURCE_NOT_FOUND = "There is no game resource";
    inline static const std::string GAME_WORKINGGAME_COMMON = "GAMECODE";
    inline static const std::string GAME_WRAPPER_NOGAME = "There is no game in this version";
    inline static const std::string GAME_WRAPPER_JSON_PARSING_FAILURE = "Json Parsing failure";
};

}  // namespace Tamsel::Constant
