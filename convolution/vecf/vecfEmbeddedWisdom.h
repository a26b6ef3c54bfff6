#pragma once

// FFTW wisdom for every transform size of the kit, measured on the build
// machine when the project was built (see wisdom/GenerateWisdom.cpp).
extern const char* const vecfEmbeddedWisdom;
