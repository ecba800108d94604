#include "Client/app/RunClient.h"

int main(int argc, char** argv) {
    return ilumerio::RunClient({argv, argv + argc});
}
