// The top floor.
#pragma once
