target_sources(kelvaro_core PRIVATE
    frame/frmMDI.cpp frame/frmMDI.h
)
