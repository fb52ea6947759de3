package jni;

// A superinterface of FieldHolder: field lookup searches it before FieldBase.
public interface FieldConstants {
    int shared = 1;
}
