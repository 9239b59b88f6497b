// The basic types come first: they include no other header of ours.
#include <vorlik/Console.h>
