/*
 * Random draws two factors, Question spells them out in the chosen language, and Accepts compares
 * the typed digits with their product. A challenge holds nothing but its two factors, so asking or
 * answering doesn't change it, and a new question means a new object.
 */
#include "services/account/KidsLock.h"

#include <array>

namespace Kestrano::Tid {

namespace {

constexpr std::array<const char*, 10> kEnglish{"zero", "one", "two", "three", "four",
                                               "five", "six", "seven", "eight", "nine"};
constexpr std::array<const char*, 10> kSpanish{"cero", "uno", "dos", "tres", "cuatro",
                                               "cinco", "seis", "siete", "ocho", "nueve"};
// Sino-Korean numerals, the ones arithmetic is read in.
constexpr std::array<const char*, 10> kKorean{"영", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"};

}  // namespace

KidsLockChallenge KidsLockChallenge::Random(std::mt19937& random, const KidsLockChallenge* previous) {
    std::uniform_int_distribution<int> factor(kMinFactor, kMaxFactor);
    for (;;) {
        KidsLockChallenge next(factor(random), factor(random));
        // Products are compared, not factors: after 3 times 8, both 8 times 3 and 4 times 6 are
        // drawn again, so the old answer never fits the new question.
        if (!previous || next.m_a * next.m_b != previous->m_a * previous->m_b) return next;
    }
}

std::string KidsLockChallenge::NumberWord(int n, const std::string& languageCode) {
    // This guards the table lookups below; 12 comes back as "12".
    if (n < 0 || n > 9) return std::to_string(n);
    if (languageCode == "es") return kSpanish[n];
    if (languageCode == "ko") return kKorean[n];
    return kEnglish[n];
}

std::string KidsLockChallenge::Question(const std::string& languageCode) const {
    const std::string a = NumberWord(m_a, languageCode);
    const std::string b = NumberWord(m_b, languageCode);
    // The literal is split after \xBF because a hex escape takes in every hex digit that follows,
    // and the C of "Cu" is one.
    if (languageCode == "es") return "\xC2\xBF" "Cu\xC3\xA1nto es " + a + " por " + b + "?";
    if (languageCode == "ko") return a + " 곱하기 " + b + ", 얼마일까요?";
    return "What is " + a + " times " + b + "?";
}

bool KidsLockChallenge::Accepts(const std::string& answer) const {
    // Three characters at most keep `value` under 1000, so it cannot overflow.
    if (answer.empty() || answer.size() > 3 || answer[0] == '0') return false;
    int value = 0;
    for (char c : answer) {
        if (c < '0' || c > '9') return false;
        // For "56" the value goes 5, then 5 * 10 + 6 = 56, which 7 times 8 accepts.
        value = value * 10 + (c - '0');
    }
    return value == m_a * m_b;
}

}  // namespace Kestrano::Tid
