// The economy captions are constants of the header; nothing starts or stops.
#include "entities/EconomyKL.h"
