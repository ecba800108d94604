#pragma once

#include "service/ServiceOptions.h"
#include "settings/ServiceConfig.h"

namespace ilumerio::service {

/// The "service.cfg" of the data folder, brought up to date with the options; with fresh keys when there is none yet.
/// Creates the folder. Throws `StartError`, also for a damaged file, since new keys would lock every client out.
ServiceConfig LoadDeployment(const ServiceOptions& options);

/// Throws `StartError`.
void SaveDeployment(const ServiceOptions& options, const ServiceConfig& config);

}  // namespace ilumerio::service
