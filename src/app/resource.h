/*
 * Defines the integer identifier under which one program resource is addressed.
 */
#pragma once
#define IDI_QUILLON 1
