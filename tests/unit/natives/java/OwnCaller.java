package com.orvel.tarvosa.test;

// A class of the VM's own packages: natives reserved for those classes accept its frames.
final class OwnCaller {
    static void call() {
    }
}
