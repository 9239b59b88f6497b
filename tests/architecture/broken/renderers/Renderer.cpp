// A renderer that reaches for the console: the rules refuse it.
#include <vorlik/Console.h>
