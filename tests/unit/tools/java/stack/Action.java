package stack;

public interface Action {
  Object run();
}
