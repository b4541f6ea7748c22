// The console's option command: the settings interfaces change, by name.
#include "base/output.h"
#include "frontend/handlers.h"
#include "frontend/options.h"

// Without an argument, lists the table up to its nameless end row; with one, ApplyOptionText does
// the work and only a refusal is printed here.
void HandleOption(Engine& engine, char* argument) {
    if (argument) {
        if (const char* error = ApplyOptionText(engine, argument)) Print(0, "Error (%s): option %s\n", error, argument);
        return;
    }
    for (const EngineOption* o = engineOptions; o->name; o++) {
        switch (o->kind) {
            case OptionSpin: Print(0, "%s=%d\n", o->name, o->number(engine)); break;
            case OptionCheck: Print(0, "%s=%s\n", o->name, o->number(engine) ? "true" : "false"); break;
            case OptionButton: Print(0, "%s (a button)\n", o->name); break;
            // File and path rows have no number getter, so only text may be called here.
            default: Print(0, "%s=%s\n", o->name, o->text(engine)); break;
        }
    }
}
