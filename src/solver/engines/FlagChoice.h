#ifndef MAXBIP_FLAGCHOICE_H
#define MAXBIP_FLAGCHOICE_H

// Which engine answers the flag phase's decisions where another engine
// may answer them sooner than the one that proved the size. The two answer
// the same (every engine's answer is exact), at costs that the size phase
// does not foretell: on graphs of 30 to 40 nodes whose size the
// semidefinite search proves first, its decisions may cost several times
// what the colouring search's do (m40_d20: 0.23 s to 0.06 s), while on
// others the colouring search settles none of them in the time; on a
// sparse graph whose size the cycle search proves, a decision of its own
// may take seconds where the semidefinite search's tighter root settles
// it in a fraction of that (sparse6_150, 3 threads: 1.4 s to 0.3 s). So
// the rival races the size engine on the first decisions, the first
// answer taken, until one race takes long enough to tell them apart; its
// winner answers the rest. Plain bookkeeping, from one thread.
class FlagChoice {
public:
    enum class Verdict {
        Racing,      // the next decision races
        Rival,       // the rival won: it answers from here on
        SizeEngine,  // the size engine won: it answers alone from here on
    };

    Verdict verdict() const { return verdict_; }
    // How a race went: whether the rival answered first, and after how
    // many seconds.
    void record(bool rivalWon, double seconds)
    {
        if (seconds >= tellingSeconds)
            verdict_ = rivalWon ? Verdict::Rival : Verdict::SizeEngine;
    }

private:
    // A race this long tells: either engine settles most decisions below it
    // (at their roots, or by a cut found at once), where the one that wins
    // a longer race wins the others (the colouring search: 95 ms to 0.13 s
    // on m40_d20's first, then a few milliseconds each).
    static constexpr double tellingSeconds = 0.003;

    Verdict verdict_ = Verdict::Racing;  // see Verdict
};

#endif
