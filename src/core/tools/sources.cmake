target_sources(kelvaro_core PRIVATE
    tools/calculator/CalculatorPids.cpp tools/calculator/CalculatorPids.h
    tools/reports/ReportFileName.cpp tools/reports/ReportFileName.h
)
