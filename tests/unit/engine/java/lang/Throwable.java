package java.lang;

// The tests' stand-in for Throwable: the fields the VM reads by word (backtrace 3, detailMessage
// 4, pcTrace 5, cause 6), the constructors the library's exception classes call, message and
// cause, and no natives.
public class Throwable implements java.io.Serializable {
  private transient Object backtrace;
  private String detailMessage;
  private transient int[] pcTrace;
  private Throwable cause = this;

  public Throwable() {}

  public Throwable(String message) {
    detailMessage = message;
  }

  public Throwable(String message, Throwable cause) {
    detailMessage = message;
    this.cause = cause;
  }

  public Throwable(Throwable cause) {
    detailMessage = cause == null ? null : cause.getMessage();
    this.cause = cause;
  }

  protected Throwable(String message, Throwable cause, boolean suppression, boolean writable) {
    detailMessage = message;
    this.cause = cause;
  }

  public String getMessage() {
    return detailMessage;
  }

  public String getLocalizedMessage() {
    return getMessage();
  }

  public synchronized Throwable getCause() {
    return cause == this ? null : cause;
  }

  public synchronized Throwable initCause(Throwable cause) {
    this.cause = cause;
    return this;
  }

  public synchronized Throwable fillInStackTrace() {
    return this;
  }

  public final synchronized void addSuppressed(Throwable exception) {}
}
