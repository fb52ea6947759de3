package clsx;

// A subclass in another package: Base.finalize (protected) is accessible, Base.pkg() is not.
public class Outsider extends cls.Base {
    public void pkg() {}
}
