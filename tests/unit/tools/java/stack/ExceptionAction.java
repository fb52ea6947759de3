package stack;

public interface ExceptionAction {
  Object run() throws Exception;
}
