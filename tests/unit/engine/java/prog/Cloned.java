package prog;

// A cloneable object of every kind of field, for the clone native's tests.
final class Cloned implements Cloneable {
  int i = 7;
  long j = -2;
  double d = 0.5;
  Object o = "kept";
  String s;
}
