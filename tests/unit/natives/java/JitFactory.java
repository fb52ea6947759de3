package com.orvel.tarvosa.test;

// Stands in for java.lang.Class's reflection factory: answers the declaring class it is asked on,
// so that a test sees which method a native turned into a reflection object.
final class JitFactory {
    static Object create(Class<?> declaring, Object record) {
        return declaring;
    }
}
