/*
 * Runs the client and cleans up before EndProcess, which never returns.
 */
#include "Client/app/RunClient.h"
#include "xSSL/TcpSecurityContext.h"

int main(int argc, char** argv) {
    const int status = ilumerio::RunClient({argv, argv + argc});
    ilumerio::TcpSecurityContext::CleanUp();
    ilumerio::EndProcess(status);
}
