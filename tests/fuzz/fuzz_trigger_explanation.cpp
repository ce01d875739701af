// The explanation of a trade's trigger text from the server. Values are attached once to each
// name as it stands in the text, never to what was attached: the attached text is at most the
// input with one value (a piece of the input) and its parentheses per position, and the lines made
// of it add at most 18 characters per branch or part (each behind a two-character "||" or "&&",
// so 9 per character) and a heading. Anything
// that grows faster, as attaching values to values does, breaks the bound at a few dozen
// characters of input.
#include "backtest/trigger_explanation.h"
#include "fuzz_support.h"

#include <cstdlib>

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString desc = fuzz::text(data, size);
    const QString explained = explainExpressionTrigger(desc);
    const qsizetype n = desc.size();
    const qsizetype attached = n + n * (n + 2);
    if (explained.size() > 10 * attached + 64)
        std::abort();
    (void)isEnclosedInParentheses(desc);
    return 0;
}
