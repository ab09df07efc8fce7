// Replaced by the service implementations.
