package jni;

// Classes that the JNI class functions find, define, compare and bind natives of.
public class ClassCases {}

interface Shape {}

class Base {}

class Derived extends Base implements Shape {
  native void bound();

  void plain() {}
}
