// The management interface: the table JVM_GetManagement hands out and its start-up.
#pragma once

#include <jni.h>
#include <stdint.h>

struct TarvosaThreadContext;

// In VM state, once, after the class library's optional initialisation: the management
// natives' cached interface and version are set as their own loading would set them.
void tarvosaJMM_initialize(TarvosaThreadContext* ct);

// The bit of the VM's verbose word that a boolean attribute stands for; 0 for an attribute
// without one.
int32_t tarvosaJMM_boolAttributeBit(jint attribute);
