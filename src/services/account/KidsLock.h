#pragma once
// The grown-ups' question in front of every link that leaves the game: a multiplication of two
// numbers from 3 to 9, written out in words in the contents language, answered on a keypad. A child
// who cannot read yet cannot pass it by tapping, since the answer has two digits and a wrong one
// brings a new question.
#include <random>
#include <string>

namespace Kestrano::Tid {

class KidsLockChallenge {
public:
    static constexpr int kMinFactor = 3;
    static constexpr int kMaxFactor = 9;

    KidsLockChallenge(int a, int b) : m_a(a), m_b(b) {}
    /// A new random question, different from `previous` when one is given.
    static KidsLockChallenge Random(std::mt19937& random, const KidsLockChallenge* previous = nullptr);

    /// The question in words for a language code ("en", "es", "ko"; others get English).
    std::string Question(const std::string& languageCode) const;
    /// True for the right product typed as digits (leading zeros refused).
    bool Accepts(const std::string& answer) const;
    int a() const { return m_a; }
    int b() const { return m_b; }

    /// A number from 1 to 9 in words.
    static std::string NumberWord(int n, const std::string& languageCode);

private:
    int m_a;
    int m_b;
};

}  // namespace Kestrano::Tid
