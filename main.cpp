#include "platform/Lib.h"

int main() {
    return 0;
}
