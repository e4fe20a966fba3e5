target_sources(kelvaro_core PRIVATE
)
